#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster for the tests and prints the libpq
# keywords that name it (for VELKORA_TEST_PG). Stop it with "$0 stop DIR".
# initdb refuses root, so the cluster belongs to the postgres user.
set -euo pipefail
ACTION="${1:-start}"
DIR="${2:?usage: $0 start|stop DIR [PORT]}"
PORT="${3:-55432}"
BIN="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

if [ "$ACTION" = stop ]; then
  as_pg "$BIN/pg_ctl" -D "$DIR/data" -m fast stop >/dev/null 2>&1 || true
  exit 0
fi

mkdir -p "$DIR"
if [ "$(id -u)" -eq 0 ]; then chown postgres "$DIR"; fi
# A cluster left running from an earlier run is stopped first.
as_pg "$BIN/pg_ctl" -D "$DIR/data" -m fast stop >/dev/null 2>&1 || true
rm -rf "$DIR/data"
# UTF-8 whatever the caller's locale (an unset LANG would make it SQL_ASCII);
# C.UTF-8 exists on every Debian, even a minimal one without "locales".
as_pg env -u LANGUAGE LC_ALL=C.UTF-8 LANG=C.UTF-8 \
  "$BIN/initdb" -D "$DIR/data" -A trust -U postgres --encoding=UTF8 --locale=C.UTF-8 \
  >"$DIR/initdb.log" 2>&1
as_pg env LC_ALL=C.UTF-8 "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w \
  -o "-p $PORT -k $DIR -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
as_pg "$BIN/createdb" -h 127.0.0.1 -p "$PORT" -U postgres -E UTF8 -T template0 \
  --locale=C.UTF-8 velkora_test
encoding="$(as_pg "$BIN/psql" -h 127.0.0.1 -p "$PORT" -U postgres -d velkora_test -Atc \
  'SHOW server_encoding')"
if [ "$encoding" != UTF8 ]; then
  echo "the test database is $encoding, not UTF8; see $DIR/initdb.log" >&2
  exit 1
fi
echo "host=127.0.0.1 port=$PORT dbname=velkora_test user=postgres"

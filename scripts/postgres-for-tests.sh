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
as_pg "$BIN/initdb" -D "$DIR/data" -A trust -U postgres >"$DIR/initdb.log" 2>&1
as_pg "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w \
  -o "-p $PORT -k $DIR -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
as_pg "$BIN/createdb" -h 127.0.0.1 -p "$PORT" -U postgres velkora_test
echo "host=127.0.0.1 port=$PORT dbname=velkora_test user=postgres"

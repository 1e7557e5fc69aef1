#!/usr/bin/env bash
# One command: install, build, start the services the tests need and run the
# whole suite with CTest (GUI tests on the offscreen platform).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELKORA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"

# PostgreSQL for the shared-database cases of the data tests.
PGDIR="$(mktemp -d /tmp/velkora-pg.XXXXXX)"
cleanup() { "$ROOT/scripts/postgres-for-tests.sh" stop "$PGDIR"; rm -rf "$PGDIR"; }
trap cleanup EXIT
VELKORA_TEST_PG="$("$ROOT/scripts/postgres-for-tests.sh" start "$PGDIR" "${VELKORA_TEST_PG_PORT:-55432}")"
export VELKORA_TEST_PG

cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" "$@"

# Bounded fuzzing of the archive reader.
if [ -x "$ROOT/scripts/fuzz.sh" ]; then
  "$ROOT/scripts/fuzz.sh"
fi

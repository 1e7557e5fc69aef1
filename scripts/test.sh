#!/usr/bin/env bash
# One command: install, build, start the services the tests need and run the
# whole suite with CTest (GUI tests on the offscreen platform).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELKORA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"

# PostgreSQL for the shared-database cases of the data tests.
PGDIR="$(mktemp -d /tmp/velkora-pg.XXXXXX)"
# A private CUPS scheduler with raw queues for the printing tests.
CUPSDIR="$(mktemp -d /tmp/velkora-cups.XXXXXX)"
cleanup() {
  "$ROOT/scripts/postgres-for-tests.sh" stop "$PGDIR"
  rm -rf "$PGDIR"
  "$ROOT/scripts/cups-for-tests.sh" stop "$CUPSDIR"
  rm -rf "$CUPSDIR"
}
trap cleanup EXIT
VELKORA_TEST_PG="$("$ROOT/scripts/postgres-for-tests.sh" start "$PGDIR" "${VELKORA_TEST_PG_PORT:-55432}")"
export VELKORA_TEST_PG
VELKORA_TEST_CUPS="$("$ROOT/scripts/cups-for-tests.sh" start "$CUPSDIR" "${VELKORA_TEST_CUPS_PORT:-56631}")"
export VELKORA_TEST_CUPS
unset PRINTER LPDEST

cd "$BUILD"
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?

# CTest shows a suite as skipped only when none of its own cases ran; a
# suite that passed may still have skipped some. Name every skipped case.
log="$BUILD/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -q '^SKIP   : ' "$log"; then
  echo "Skipped cases:"
  grep '^SKIP   : ' "$log" | sed 's/^SKIP   : /  /'
fi
[ "$status" -eq 0 ] || exit "$status"

# Bounded fuzzing of the archive reader.
if [ -x "$ROOT/scripts/fuzz.sh" ]; then
  "$ROOT/scripts/fuzz.sh"
fi

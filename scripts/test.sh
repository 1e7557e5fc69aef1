#!/usr/bin/env bash
# One command: install, build, start the services the tests need and run the
# whole suite with CTest (GUI tests on the offscreen platform).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELKORA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"

cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" "$@"

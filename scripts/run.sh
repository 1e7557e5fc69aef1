#!/usr/bin/env bash
# One command: install, build and start Velkora on its default database
# (SQLite in build/bin/DADOS, created on first start), in its own folder so
# the company picture LOGO.PNG beside it is found.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELKORA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"
cd "$BUILD/bin"
exec ./Velkora

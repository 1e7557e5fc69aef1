#!/usr/bin/env bash
# One command: install, build and start Velkora on its default database
# (SQLite in build/bin/DADOS, created on first start).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELKORA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh"
exec "$BUILD/bin/Velkora"

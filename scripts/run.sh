#!/usr/bin/env bash
# One command: install what running needs (not the test services), build the
# programs and start Velkora on its default database (SQLite in
# build/bin/DADOS, created on first start), in its own folder so the company
# picture LOGO.PNG beside it is found.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELKORA_BUILD_DIR:-$ROOT/build}"
VELKORA_DEPS=run VELKORA_TARGETS="Velkora backup_program atualizar_program velkora-bck" \
  "$ROOT/scripts/build.sh"
cd "$BUILD/bin"
exec ./Velkora

#!/usr/bin/env bash
# Installs what is missing, configures and builds Velkora into build/.
# Programs end up together in build/bin.
#   VELKORA_DEPS=run      install only what running needs (scripts/run.sh)
#   VELKORA_TARGETS="..." build only these targets (default: everything)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELKORA_BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/install-deps.sh" "${VELKORA_DEPS:-all}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${VELKORA_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
for t in ${VELKORA_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$BUILD" --parallel "$(nproc)" "${targets[@]}"

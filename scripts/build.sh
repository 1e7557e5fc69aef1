#!/usr/bin/env bash
# Installs what is missing, configures and builds Velkora into build/.
# Programs end up together in build/bin.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELKORA_BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${VELKORA_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"

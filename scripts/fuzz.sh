#!/usr/bin/env bash
# Builds the archive-reader fuzz target with clang (libFuzzer + AddressSanitizer)
# in its own build folder and runs it for a bounded time on the seed corpus.
# Exits non-zero when the fuzzer finds a crash, a hang or a memory error.
#   FUZZ_SECONDS  run time in seconds (default 60)
#   VELKORA_FUZZ_BUILD_DIR  build folder (default build-fuzz)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELKORA_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_TO_RUN="${FUZZ_SECONDS:-60}"

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKORA_FUZZ=ON >/dev/null
cmake --build "$BUILD" --target fuzz_backup_archive --parallel "$(nproc)"

# libFuzzer adds what it finds to the first corpus folder: work on a copy.
CORPUS="$BUILD/fuzz-corpus/backup-archive"
ARTIFACTS="$BUILD/fuzz-artifacts/"
mkdir -p "$CORPUS" "$ARTIFACTS"
cp -n "$ROOT"/tests/backup/engine/corpus/* "$CORPUS"/ 2>/dev/null || true

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
"$BUILD/bin/fuzz_backup_archive" "$CORPUS" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len=200000 \
  -artifact_prefix="$ARTIFACTS" -print_final_stats=1

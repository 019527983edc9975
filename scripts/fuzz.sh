#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a few seconds, or for
# FUZZ_SECONDS each when that is set: FUZZ_SECONDS=600 scripts/fuzz.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${FUZZ_BUILD:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DOCTAVO_FUZZ=ON \
  -DOCTAVO_BENCH=OFF -DOCTAVO_CROSS_VIEWERS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target manuscript_fuzz fetch_line_fuzz viewer_fuzz
if [[ -n "${FUZZ_SECONDS:-}" ]]; then
  for name in manuscript fetch_line viewer; do
    "$build/binder/${name}_fuzz" -max_total_time="$FUZZ_SECONDS" -max_len=2048 -rss_limit_mb=4096 \
      "$build/binder/${name}_corpus"
  done
else
  cd "$build"
  ctest --output-on-failure -L fuzz
fi

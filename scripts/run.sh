#!/usr/bin/env bash
# Builds the book program and starts the sample book in this terminal. A
# build folder that is already configured keeps its settings (build type,
# benchmarks, sanitizers); a new one is configured RelWithDebInfo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$root/build" -j"$(nproc)" --target octavo_manual
exec "$root/build/octavo" "$@"

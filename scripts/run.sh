#!/usr/bin/env bash
# Builds Octavo and starts the sample book in this terminal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target octavo_manual
exec "$root/build/octavo" "$@"

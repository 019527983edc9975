#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test: unit, headless sessions, fuzzers briefly, end to end.
# Then the programs as they ship: a Release build linked statically, whose
# install, manual pages, Debian package and self-contained book are checked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build-test"
# The other targets' viewers (Release builds) are made once for both builds.
viewers="$root/build-viewers"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DOCTAVO_SANITIZE=ON -DOCTAVO_VIEWERS_DIR="$viewers" >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The fuzzers, briefly, in their own clang build; then every other test.
"$root/scripts/fuzz.sh"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)

# Only the shipped programs and the end-to-end suite are built here; the
# package takes what is built (installing does not wait for every target).
release="$root/build-package"
cmake -S "$root" -B "$release" -DCMAKE_BUILD_TYPE=Release -DOCTAVO_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DOCTAVO_VIEWERS_DIR="$viewers" >/dev/null
cmake --build "$release" -j"$(nproc)" --target octavo_manual octavo_packed_docs e2e_test
cd "$release"
ctest --output-on-failure --no-tests=error --timeout 300 -R '^(octavo_install|octavo_deb|Portable\..*)$'

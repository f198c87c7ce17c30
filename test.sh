#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the unit and end-to-end tests, then short
# runs of the fuzz targets. ./test.sh --asan also runs the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (CI does).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"

if [ "${1:-}" = "--asan" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j "$jobs"
fi

#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the unit and end-to-end tests, then short
# runs of the fuzz targets. ./test.sh --asan also runs the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (CI does).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)

# A fresh tree's three builds take about 3 GB (dev), 0.5 GB (fuzz) and 2.1 GB (asan). A full disk
# shows up as a compiler that cannot write its output, so say it first.
need_gb=4
[ "${1:-}" = "--asan" ] && need_gb=6
free_kb=$(df -Pk . | awk 'NR == 2 { print $4 }')
if [ "${free_kb:-0}" -lt $((need_gb * 1024 * 1024)) ]; then
  echo "test.sh: only $((free_kb / 1024)) MB free here; a build from scratch needs about" \
       "${need_gb} GB (builds already under build/ need less)" >&2
fi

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

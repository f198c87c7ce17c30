#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test.  ./test.sh --asan also runs them sanitized.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
preset=dev
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
if [ "${1:-}" = "--asan" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan
  ctest --preset asan
fi

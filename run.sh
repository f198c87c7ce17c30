#!/usr/bin/env bash
# Sets up the machine, builds, and starts the game: the window where a display exists,
# otherwise a short headless demo that prints what happens.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target skyshift
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/skyshift "$@"
fi
exec build/release/skyshift sim --demo "$@"

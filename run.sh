#!/usr/bin/env bash
# Sets up the machine, builds, and starts the game: the window where a display exists,
# otherwise a short headless demo that prints what happens.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --player
cmake --preset player >/dev/null
cmake --build --preset player --target skyshift
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/player/skyshift "$@"
fi
exec build/player/skyshift sim --demo "$@"

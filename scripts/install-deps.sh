#!/usr/bin/env bash
# Installs the Debian 12 packages skyshift needs, with apt-get (through sudo when not root).
#   scripts/install-deps.sh --player   what building and playing the game needs (./run.sh)
#   scripts/install-deps.sh            that, and what the tests, benchmarks, fuzzing and
#                                      packaging need (./test.sh)
# Idempotent: packages already present are skipped, so a second run costs nothing.
set -euo pipefail

# Building the game (the player preset) and running it: compilers, its libraries, the font and
# the OpenGL drivers the window draws with (fontconfig finds the font).
player=(
  build-essential cmake ninja-build pkg-config
  libglm-dev nlohmann-json3-dev libspdlog-dev libfmt-dev
  libsqlite3-dev libbullet-dev
  libsdl2-dev libimgui-dev libstb-dev libgl-dev libcli11-dev libtinygltf-dev
  libfontconfig-dev libgl1-mesa-dri fonts-dejavu-core
)
# The tests and benchmarks, the window tests under Xvfb, the fuzz targets (clang), the layout
# check of the sources (clang-format), the checks of the generated and desktop files, and the
# .deb (dpkg-shlibdeps, file).
developer=(
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3
  xvfb xauth mesa-utils xdotool
  clang libclang-rt-14-dev clang-format
  time python3 desktop-file-utils appstream dpkg-dev file
)

case "${1:-}" in
  --player) packages=("${player[@]}") ;;
  "") packages=("${player[@]}" "${developer[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [--player]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

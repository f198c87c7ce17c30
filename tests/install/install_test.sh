#!/bin/sh
# `cmake --install` into a scratch prefix gives a game that runs from any folder: the installed
# program finds its assets beside it (no source or build tree, no SKYSHIFT_ASSETS), also once the
# whole prefix is moved, and every file a desktop needs is in place and valid.
# usage: install_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/usr" >/dev/null
cd "$scratch"
unset SKYSHIFT_ASSETS
usr/bin/skyshift sim --demo >demo.jsonl
grep -q '"name":"MainMenu"' demo.jsonl
test "$(usr/bin/skyshift --version)" = "skyshift $version"
mv usr moved
moved/bin/skyshift sim --demo >/dev/null
id=org.skyshift.skyshift
for f in share/skyshift/catalog.json share/skyshift/icon.png share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/man/man6/skyshift.6 share/doc/skyshift/LICENSE \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/16x16/apps/$id.png \
         share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png; do
  test -f "moved/$f" || { echo "install_test: $f is not installed" >&2; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "moved/share/applications/$id.desktop"; fi
if command -v appstreamcli >/dev/null; then appstreamcli validate --no-net --pedantic "moved/share/metainfo/$id.metainfo.xml" >/dev/null; fi
grep -q "<release version=\"$version\"" "moved/share/metainfo/$id.metainfo.xml" ||
  { echo "install_test: the metainfo has no release $version" >&2; exit 1; }
echo "install_test: installed, moved and played from $scratch"

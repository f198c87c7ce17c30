#!/bin/sh
# The .deb: built by CPack from this build, its dependencies checked, unpacked into a scratch
# root (as dpkg would install it), the installed game run from another folder, then removed.
# usage: package_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$(ls "$scratch"/out/skyshift_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "package_test: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB; Depends: $depends"
test "$(dpkg-deb -f "$deb" Version)" = "$version"
for lib in libsdl2-2.0-0 libbullet libspdlog libsqlite3-0 libstdc++6 fonts-dejavu-core; do
  case "$depends" in *"$lib"*) ;; *) echo "package_test: Depends lacks $lib" >&2; exit 1 ;; esac
done
root="$scratch/root"
dpkg -x "$deb" "$root"
test -x "$root/usr/bin/skyshift"
test -f "$root/usr/share/skyshift/catalog.json"
test -f "$root/usr/share/applications/org.skyshift.skyshift.desktop"
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
unset SKYSHIFT_ASSETS
"$root/usr/bin/skyshift" sim --demo >demo.jsonl
grep -q '"name":"MainMenu"' demo.jsonl
test "$("$root/usr/bin/skyshift" --version)" = "skyshift $version"
cd /
rm -rf "$root"
test ! -e "$root"
echo "package_test: installed into a scratch root, played, removed"

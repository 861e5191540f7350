#!/usr/bin/env bash
# The Debian package from the outside: it holds the program, the tools, the man page, the desktop
# entry and the icons, names the libraries it needs, and the program runs from where it unpacks.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! command -v cpack > /dev/null || ! command -v dpkg-deb > /dev/null; then
  echo "sharing_package: cpack or dpkg-deb is missing; skipping"
  exit 0
fi

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.txt" 2>&1 || fail "cpack: $(cat "$work/cpack.txt")"
deb=$(ls "$work"/zephyra_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files.txt"
for file in ./usr/bin/zephyra ./usr/bin/zephyra-forge ./usr/bin/zephyra-zpack ./usr/share/man/man1/zephyra.1.gz \
            ./usr/share/applications/zephyra.desktop ./usr/share/icons/hicolor/128x128/apps/zephyra.png; do
  grep -qxF "$file" "$work/files.txt" || fail "the package does not hold $file"
done
if grep -v -e '^\./usr/bin/' -e '^\./usr/share/' -e '^\./usr/$' "$work/files.txt" | grep -q .; then
  fail "the package puts files outside /usr/bin and /usr/share: $(grep -v -e '^\./usr/' "$work/files.txt")"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng; do
  grep -q "$library" <<< "$depends" || fail "the package does not depend on $library: $depends"
done

dpkg-deb -x "$deb" "$work/root"
(cd "$work" && root/usr/bin/zephyra --headless --until 5 > out.txt) || fail "the unpacked zephyra exited $?"
grep -q 'Copywrong' "$work/out.txt" || fail "the unpacked zephyra did not play"
gzip -dc "$work/root/usr/share/man/man1/zephyra.1.gz" | grep -q '^\.SH OPTIONS' || fail "the man page is not a man page"
grep -qx 'Exec=zephyra' "$work/root/usr/share/applications/zephyra.desktop" || fail "the desktop entry does not run zephyra"
head -c 8 "$work/root/usr/share/icons/hicolor/128x128/apps/zephyra.png" | od -An -c | grep -q 'P   N   G' ||
  fail "the icon is not a PNG"
echo "sharing_package: all checks passed"

#!/usr/bin/env bash
# The Debian package from the outside: it holds the program, the tools, a man page for each, the
# desktop entry and the icons, names the libraries it needs, the program runs from where it unpacks,
# and lintian finds nothing to warn about.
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
for file in ./usr/bin/zephyra ./usr/share/applications/zephyra.desktop ./usr/share/icons/hicolor/128x128/apps/zephyra.png \
            ./usr/share/doc/zephyra/copyright ./usr/share/doc/zephyra/changelog.gz; do
  grep -qxF "$file" "$work/files.txt" || fail "the package does not hold $file"
done
for program in zephyra zephyra-forge zephyra-mxmplay zephyra-xm2mxm zephyra-zpack; do
  grep -qxF "./usr/bin/$program" "$work/files.txt" || fail "the package does not hold $program"
  grep -qxF "./usr/share/man/man1/$program.1.gz" "$work/files.txt" || fail "$program has no man page"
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
version=$(dpkg-deb -f "$deb" Version)
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  gzip -dc "$page" | head -n 1 | grep -qF "\"Zephyra $version\"" || fail "$(basename "$page") does not give the version $version"
done
for tool in zephyra-forge zephyra-mxmplay zephyra-xm2mxm zephyra-zpack; do
  "$work/root/usr/bin/$tool" --help | grep -qi '^usage: ' || fail "$tool --help shows no usage"
done
"$work/root/usr/bin/zephyra" --version | head -n 1 | grep -qx "zephyra $version" || fail "zephyra --version is not $version"
grep -qx 'Exec=zephyra' "$work/root/usr/share/applications/zephyra.desktop" || fail "the desktop entry does not run zephyra"
head -c 8 "$work/root/usr/share/icons/hicolor/128x128/apps/zephyra.png" | od -An -c | grep -q 'P   N   G' ||
  fail "the icon is not a PNG"
if command -v lintian > /dev/null; then
  lintian --fail-on error,warning "$deb" > "$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"
else
  echo "sharing_package: lintian is not installed; the package is not checked by it"
fi
echo "sharing_package: all checks passed"

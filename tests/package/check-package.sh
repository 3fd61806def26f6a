#!/usr/bin/env bash
# What a Debian maintainer checks on the package: lintian reports no error,
# the desktop entry and the AppStream metainfo validate, the files lie where
# the desktop looks for them and the dependencies were computed.
# Usage: check-package.sh PACKAGE_FOLDER (as build-and-unpack.sh left it)
set -uo pipefail
folder=$1
deb=$(ls "$folder"/sonavi_*.deb)
root=$folder/root
status=0
fail() {
  echo "FAILED: $*"
  status=1
}

# A checker that is not installed must not pass for one that found nothing.
for tool in dpkg-deb desktop-file-validate appstreamcli lintian man; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/setup/packages.sh lists it)"
done
[ $status -eq 0 ] || exit 1

# Every file the desktop and the program look for.
for path in usr/bin/sonavi usr/bin/sonavi-sim \
  usr/share/sonavi/Sonavi.ini usr/share/sonavi/click.wav usr/share/sonavi/Images/z_start.bmp \
  usr/share/sonavi/Images/z_willis.bmp usr/share/sonavi/icons/window/sonavi_64.png \
  usr/share/sonavi/Html/c1_head.htm \
  usr/share/applications/org.sonavi.sonavi.desktop usr/share/metainfo/org.sonavi.sonavi.metainfo.xml \
  usr/share/icons/hicolor/48x48/apps/sonavi.png usr/share/icons/hicolor/64x64/apps/sonavi.png \
  usr/share/icons/hicolor/128x128/apps/sonavi.png usr/share/icons/hicolor/256x256/apps/sonavi.png \
  usr/share/man/man1/sonavi.1.gz usr/share/man/man1/sonavi-sim.1.gz \
  usr/share/doc/sonavi/copyright usr/share/doc/sonavi/changelog.gz; do
  [ -f "$root/$path" ] || fail "the package has no /$path"
done
# An installed copy is never portable.
[ ! -e "$root/usr/share/sonavi/Sonavi.portable" ] || fail "the package holds the portable marker"
# The icons are of their sizes (PNG header: width and height at bytes 16..23).
for size in 48 64 128 256; do
  dims=$(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/${size}x${size}/apps/sonavi.png" | tr -s ' ')
  want=" 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
  [ "$dims" = "$want" ] || fail "icon ${size}x${size} is not of its size:$dims"
done

# Computed dependencies: the libraries the programs link, and what they load.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libsdl2-2.0-0 libc6 fonts-liberation2 qt6-qpa-plugins; do
  grep -q "\b$dep\b" <<<"$depends" || fail "Depends lacks $dep"
done
echo "Installed-Size: $(dpkg-deb -f "$deb" Installed-Size) KiB; package $(stat -c %s "$deb") bytes"

desktop-file-validate "$root/usr/share/applications/org.sonavi.sonavi.desktop" || fail "desktop-file-validate"
grep -q "^Categories=.*Education;.*MedicalSoftware;" "$root/usr/share/applications/org.sonavi.sonavi.desktop" ||
  fail "the desktop entry is not in Education and MedicalSoftware"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.sonavi.sonavi.metainfo.xml" || fail "appstreamcli validate"
for page in sonavi sonavi-sim; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done

# lintian: no errors. (Its warnings and notes are shown, not counted.)
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges")
echo "$lintian_out"
if grep -q "^E: " <<<"$lintian_out"; then
  fail "lintian reports errors"
fi
exit $status

#!/usr/bin/env bash
# Builds the Debian package from this build tree with CPack and unpacks it
# into a scratch root, as dpkg would lay it out.
# Usage: build-and-unpack.sh CPACK_CONFIG OUT_FOLDER
# Leaves OUT_FOLDER/sonavi_<version>_<arch>.deb and OUT_FOLDER/root/.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 CPACK_CONFIG OUT_FOLDER" >&2
  exit 2
fi
config=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
start=$(date +%s%N)
cpack -G DEB --config "$config" -B "$out/cpack" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
deb=$(ls "$out"/cpack/sonavi_*.deb)
mv "$deb" "$out/"
rm -rf "$out/cpack"
deb="$out/$(basename "$deb")"
dpkg -x "$deb" "$out/root"
end=$(date +%s%N)
echo "built and unpacked $(basename "$deb") ($(stat -c %s "$deb") bytes) in $(((end - start) / 1000000)) ms"

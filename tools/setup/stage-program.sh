#!/usr/bin/env bash
# Stages Sonavi's program folder: the program, Sonavi.ini, Images/, icons/,
# Html/ and click.wav, as the program finds them beside itself, and the
# marker Sonavi.portable that keeps its settings in the folder.
# Usage: stage-program.sh PROGRAM ASSETS_DIR PROGRAM_FOLDER
# Sonavi.ini is copied only when the folder has none, so the user's
# settings survive a rebuild.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 PROGRAM ASSETS_DIR PROGRAM_FOLDER" >&2
  exit 2
fi
program=$1
assets=$2
out=$3
repo="$(cd "$(dirname "$0")/../.." && pwd)"

mkdir -p "$out/Images" "$out/icons" "$out/Html"

# Through a temporary file: a running sonavi keeps its old file.
if [ ! -e "$out/sonavi" ] || ! cmp -s "$program" "$out/sonavi"; then
  cp "$program" "$out/.sonavi.new"
  chmod 755 "$out/.sonavi.new"
  mv -f "$out/.sonavi.new" "$out/sonavi"
fi

# The marker of a portable copy: settings and the contents page stay in
# this folder while it can be written.
if [ ! -e "$out/Sonavi.portable" ]; then
  cp "$repo/data/Sonavi.portable" "$out/Sonavi.portable"
fi

if [ ! -e "$out/Sonavi.ini" ]; then
  cp "$repo/data/Sonavi.ini" "$out/Sonavi.ini"
fi

if [ -d "$assets/Images" ]; then
  cp -R "$assets/Images/." "$out/Images/"
fi
if [ -d "$assets/icons" ]; then
  cp -R "$assets/icons/." "$out/icons/"
fi
if [ -f "$assets/click.wav" ]; then
  cp "$assets/click.wav" "$out/click.wav"
fi
# The course's generated pictures, animations and sounds, then the pages.
if [ -d "$assets/Html" ]; then
  cp -R "$assets/Html/." "$out/Html/"
fi
if [ -d "$repo/data/Html" ]; then
  cp -R "$repo/data/Html/." "$out/Html/"
fi

#!/usr/bin/env bash
# Runs the installed-program test on its own Xvfb, whose framebuffer the test
# reads from a file in a fresh folder. The screen is 1280 x 1024: narrow
# enough that the instrument's width follows the textbook width setting.
# Usage: run-under-xvfb.sh TEST_PROGRAM ROOT
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 TEST_PROGRAM ROOT" >&2
  exit 2
fi
screen_dir=$(mktemp -d "${TMPDIR:-/tmp}/sonavi-screen.XXXXXX")
trap 'rm -rf "$screen_dir"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24 -fbdir $screen_dir -nolisten tcp" "$1" "$2" "$screen_dir"

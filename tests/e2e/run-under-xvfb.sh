#!/usr/bin/env bash
# Runs the end-to-end test program on its own Xvfb at 1920 x 1080, whose
# framebuffer the test reads from a file in a fresh folder.
# Usage: run-under-xvfb.sh TEST_PROGRAM PROGRAM_FOLDER
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 TEST_PROGRAM PROGRAM_FOLDER" >&2
  exit 2
fi
screen_dir=$(mktemp -d "${TMPDIR:-/tmp}/sonavi-screen.XXXXXX")
trap 'rm -rf "$screen_dir"' EXIT
xvfb-run -a -s "-screen 0 1920x1080x24 -fbdir $screen_dir -nolisten tcp" "$1" "$2" "$screen_dir"

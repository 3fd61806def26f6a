#!/usr/bin/env bash
# The CPU share the textbook's animated picture adds: bench/program_cpu.sh
# run ROUNDS times without and with the bat animation ("_dop{bati1}", the
# textbook's picture control playing Html/h_bat.gif), alternately. The
# program folder is copied and, in the copy, every frame delay of h_bat.gif
# is set to DELAY hundredths of a second (default 10: 10 frames a second at
# the textbook's own speed; the generator's file has 12).
# Usage: bench/textbook_animation_cpu.sh [PROGRAM_FOLDER [SECONDS [ROUNDS [DELAY]]]]
#   PROGRAM_FOLDER defaults to build/release/program (cmake --build --preset release)
#   Pin it to a few cores to compare like with like: taskset -c 8-11 bench/...
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
folder=${1:-$repo/build/release/program}
seconds=${2:-60}
rounds=${3:-2}
delay=${4:-10}
if [ ! -f "$folder/Html/h_bat.gif" ]; then
  echo "no Html/h_bat.gif in $folder: build the release preset first" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/sonavi-anim.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$folder/." "$work/program/"

# The frame delays of the copy, walking the GIF's blocks.
python3 - "$work/program/Html/h_bat.gif" "$delay" <<'PY'
import sys
path, delay = sys.argv[1], int(sys.argv[2])
d = bytearray(open(path, "rb").read())
i = 13
if d[10] & 0x80:
    i += 3 * (2 << (d[10] & 7))
def sub_blocks(i):
    while d[i]:
        i += d[i] + 1
    return i + 1
frames = 0
while d[i] != 0x3B:
    if d[i] == 0x21:
        if d[i + 1] == 0xF9:
            d[i + 4], d[i + 5] = delay & 255, delay >> 8
            frames += 1
        i = sub_blocks(i + 2)
    elif d[i] == 0x2C:
        flags = d[i + 9]
        i += 10 + (3 * (2 << (flags & 7)) if flags & 0x80 else 0)
        i = sub_blocks(i + 1)
    else:
        raise SystemExit(f"{path}: unexpected block {d[i]:#x} at {i}")
open(path, "wb").write(d)
print(f"h_bat.gif: {frames} frames, each {delay} hundredths of a second")
PY

for round in $(seq "$rounds"); do
  echo "round $round, without the animation:"
  env -u SONAVI_START_COMMAND "$repo/bench/program_cpu.sh" "$work/program" "$seconds" | grep 'CPU over'
  echo "round $round, with the animation:"
  SONAVI_START_COMMAND='_dop{bati1}' "$repo/bench/program_cpu.sh" "$work/program" "$seconds" | grep 'CPU over'
done

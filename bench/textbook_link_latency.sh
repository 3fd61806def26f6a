#!/usr/bin/env bash
# The textbook's link press to dispatch in the running program on Xvfb: the
# Help button opens a page whose first line is a command link, then the link
# is clicked N times; the program (SONAVI_TIMINGS=1) reports each delay from
# the press to the main step that hands the command to the dispatcher.
#
#   bench/textbook_link_latency.sh [PROGRAM_FOLDER] [CLICKS]
#
# The program folder is copied; its help page is replaced in the copy only.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
folder=${1:-$repo/build/release/program}
clicks=${2:-40}
if [ ! -x "$folder/sonavi" ]; then
  echo "no program in $folder: build the release preset first" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/sonavi-latency.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$folder/." "$work/program/"
printf '%s\r\n' '<html><head><title>Latency</title></head><body>' \
  '<a href="@_hem1{vent40}">Command link for the timing of a press</a> and text after it ' \
  '</body></html>' >"$work/program/Html/h_intro_exp.htm"

cat >"$work/measure.sh" <<'INNER'
set -euo pipefail
work=$1; clicks=$2
cd "$work/program"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" QT_QPA_PLATFORM=xcb SONAVI_TIMINGS=1 \
  ./sonavi 2>"$work/stderr.txt" &
pid=$!
sleep 15
wid=$(xdotool search --sync --onlyvisible --name "Table of Contents" | head -1)
width=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { split($2, g, "x"); print g[1] }')
xdotool mousemove --window "$wid" $((width - 24)) 17 click 1
sleep 2
echo "page shown: $(xdotool getwindowname "$wid"), window $(xdotool getwindowgeometry "$wid" | tr '\n' ' ')"
for _ in $(seq "$clicks"); do
  xdotool mousemove --window "$wid" 60 50 click 1
  sleep 0.37
done
sleep 1
kill "$pid"
wait "$pid" 2>/dev/null || true
grep -o 'press to dispatch [0-9.]* ms' "$work/stderr.txt" | awk '{ print $4 }' | sort -n >"$work/delays.txt" || true
n=$(wc -l <"$work/delays.txt")
if [ "$n" -eq 0 ]; then
  echo "no link press was reported" >&2
  exit 1
fi
awk -v n="$n" '{ d[NR] = $1 } END {
  m = (n % 2) ? d[(n + 1) / 2] : (d[n / 2] + d[n / 2 + 1]) / 2
  printf "link press to dispatch over %d presses: median %.1f ms, min %.1f ms, max %.1f ms\n", n, m, d[1], d[n] }' \
  "$work/delays.txt"
INNER
chmod +x "$work/measure.sh"
echo "cores: $(nproc)"
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/measure.sh" "$work" "$clicks"

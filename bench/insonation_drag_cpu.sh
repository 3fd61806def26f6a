#!/usr/bin/env bash
# The running program's CPU share while the probe is dragged round in a circle
# in the 3D insonation window: the release program, staged as ./run stages
# it, on Xvfb at 1920 x 1080 with SDL's disk sound driver. After start-up
# the window is shown from the Panels menu ("Doppler Insonation"); the tilt
# handle is then held and moved round a 30-pixel circle, 25 moves a second,
# for SECONDS. The CPU time (user + system, /proc/<pid>/stat) over the drag
# is printed beside the same span without the drag.
# Usage: bench/insonation_drag_cpu.sh [PROGRAM_FOLDER [SECONDS]]
#   PROGRAM_FOLDER defaults to build/release/program (cmake --build --preset release)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
folder=${1:-$repo/build/release/program}
seconds=${2:-60}
settle=15  # start picture, first tick and splash
if [ ! -x "$folder/sonavi" ]; then
  echo "no program in $folder: build the release preset first" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/sonavi-drag.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$folder/." "$work/program/"

cat >"$work/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work=$1; seconds=$2; settle=$3
cd "$work/program"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" QT_QPA_PLATFORM=xcb ./sonavi 2>"$work/stderr.txt" &
pid=$!
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep "$settle"
# The main frame, then Panels > Doppler Insonation (its second item).
frame=$(xdotool search --sync --onlyvisible --name '^Sonavi - Cerebral Blood Flow' | head -1)
xdotool windowactivate --sync "$frame" 2>/dev/null || xdotool windowfocus --sync "$frame"
xdotool key --delay 150 alt+p Down Return
window=$(xdotool search --sync --onlyvisible --name 'TCD Approaches and Insonation' | head -1)
xdotool windowmove --sync "$window" 100 100
sleep 3
# The idle span first, then the drag over the same time.
before=$(ticks); sleep "$seconds"; idle=$(( $(ticks) - before ))
eval "$(xdotool getwindowgeometry --shell "$window")"
# The tilt handle of the start probe in the default 480 x 240 window lies
# near (185, 166) of the client area; press there and go round.
cx=$((X + 185)); cy=$((Y + 166))
xdotool mousemove --sync "$cx" "$cy" mousedown 1
before=$(ticks)
end=$(( $(date +%s) + seconds ))
step=0
while [ "$(date +%s)" -lt "$end" ]; do
  read -r dx dy < <(awk -v s="$step" 'BEGIN { a = s * 0.2; printf "%d %d\n", 30 * cos(a), 30 * sin(a) }')
  xdotool mousemove "$((cx + dx))" "$((cy + dy))"
  step=$((step + 1))
  sleep 0.04
done
drag=$(( $(ticks) - before ))
xdotool mouseup 1
kill "$pid"
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v i="$idle" -v d="$drag" -v hz="$hz" -v s="$seconds" -v n="$step" 'BEGIN {
  printf "CPU over %d s, shown, no drag: %.2f %% of one core\n", s, 100 * i / hz / s
  printf "CPU over %d s, dragging (%d moves): %.2f %% of one core\n", s, n, 100 * d / hz / s }'
INNER
chmod +x "$work/measure.sh"
echo "cores: $(nproc)"
xvfb-run -a -s "-screen 0 1920x1080x24" "$work/measure.sh" "$work" "$seconds" "$settle"

#!/usr/bin/env bash
# The running program's CPU share: the release program, staged as ./run
# stages it, on Xvfb at 1920 x 1080 with SDL's disk sound driver, showing
# the instrument, the anatomy display and the timer bar as it starts. The
# CPU time (user + system, from /proc/<pid>/stat) is read after start-up and
# again SECONDS later. Also prints the program's start-up latencies.
# With a third argument "monitors" the waveform and trend monitors are opened
# too, by the start command's panel words "_wav1_trd1" (put before any
# SONAVI_START_COMMAND given), and the script checks that both windows show
# (xdotool) before the measurement starts.
# Usage: bench/program_cpu.sh [PROGRAM_FOLDER [SECONDS [monitors]]]
#   SONAVI_START_COMMAND, when set, is a command text the program runs once
#   after start-up: "_cbf1_int1_hem1{cactr1}" opens the rCBF image, the
#   interventions and the cardiovascular control panel.
#   PROGRAM_FOLDER defaults to build/release/program (cmake --build --preset release)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
folder=${1:-$repo/build/release/program}
seconds=${2:-60}
monitors=${3:-}
settle=15  # start picture, first tick and splash
if [ ! -x "$folder/sonavi" ]; then
  echo "no program in $folder: build the release preset first" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/sonavi-cpu.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$folder/." "$work/program/"

cat >"$work/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work=$1; seconds=$2; settle=$3; monitors=${4:-}
cd "$work/program"
if [ "$monitors" = monitors ]; then
  # The panel words "_wav1_trd1" show the waveform and the trend monitor.
  export SONAVI_START_COMMAND="_wav1_trd1${SONAVI_START_COMMAND:-}"
fi
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" QT_QPA_PLATFORM=xcb SONAVI_TIMINGS=1 \
  ./sonavi 2>"$work/stderr.txt" &
pid=$!
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep "$settle"
if [ "$monitors" = monitors ]; then
  for title in 'Hemodynamic Analysis' 'Trend Monitor'; do
    xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 || echo "the $title window did not open" >&2
  done
  xdotool search --onlyvisible --name 'Hemodynamic Analysis|Trend Monitor' getwindowname %@ || true
fi
before=$(ticks)
sleep "$seconds"
after=$(ticks)
kill "$pid"
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$seconds" 'BEGIN {
  cpu = (a - b) / hz
  printf "CPU over %d s: %.2f s, %.2f %% of one core\n", s, cpu, 100 * cpu / s }'
grep '^sonavi: ' "$work/stderr.txt" || true
INNER
chmod +x "$work/measure.sh"
echo "cores: $(nproc)"
xvfb-run -a -s "-screen 0 1920x1080x24" "$work/measure.sh" "$work" "$seconds" "$settle" "$monitors"

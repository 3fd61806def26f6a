#!/usr/bin/env bash
# A day of trends in sonavi-sim: the peak memory of a 24-model-hour run
# writing --trends against that of a 10-minute run (the rows are streamed,
# the trend state's rings are fixed, so the two should differ by well under
# 1 MB). Usage: bench/trend_day_memory.sh [SONAVI_SIM]
#   SONAVI_SIM defaults to build/release/tools/sonavi-sim/sonavi-sim
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
sim=${1:-$repo/build/release/tools/sonavi-sim/sonavi-sim}
work=$(mktemp -d "${TMPDIR:-/tmp}/sonavi-trends.XXXXXX")
trap 'rm -rf "$work"' EXIT
peak() {
  /usr/bin/time -f "%M" "$sim" --seconds "$1" --trends "$work/trends.csv" --at 0 '@_trd1{EtCO2_HR3_ICP4}' \
    2>&1 >/dev/null | tail -1
}
short=$(peak 600)
day=$(peak 86400)
echo "peak memory: 10 minutes ${short} KB, 24 hours ${day} KB, difference $((day - short)) KB"

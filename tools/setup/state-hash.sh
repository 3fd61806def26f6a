#!/usr/bin/env bash
# Prints one SHA-256 per scenario of the simulator's whole observable state:
# pressure, flow and velocity of every segment per 10 ms, the heart and
# brain scalars, the spectral image, the Doppler sound, the envelope and the
# summary. A change that must not alter behaviour leaves every line as it was.
#   tools/setup/state-hash.sh build/release/tools/sonavi-sim/sonavi-sim [pressures-flows]
# With "pressures-flows" only pressures and flows are hashed (for a change
# that may alter velocities alone).
set -euo pipefail
sim=${1:?usage: state-hash.sh SONAVI_SIM [pressures-flows]}
what=${2:-all}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

quantities=abp,hr,co,icp,paco2,capno,csfvol,cbv
for s in $(seq 0 57); do quantities+=",p$s,q$s"; done
[ "$what" = all ] && for s in $(seq 0 57); do quantities+=",v$s"; done

scenario() {
  local name=$1; shift
  local dir="$work/$name"
  mkdir -p "$dir"
  local outputs=(--csv "$dir/trace.csv")
  if [ "$what" = all ]; then
    outputs+=(--beats "$dir/beats.csv" --summary --spectrogram "$dir/spectrum.bmp" --audio "$dir/doppler.wav"
              --envelope "$dir/envelope.csv")
  fi
  "$sim" --trace "$quantities" "${outputs[@]}" "$@" > "$dir/summary.json"
  [ "$what" = all ] || : > "$dir/summary.json"
  printf '%-22s %s\n' "$name" "$(cat "$dir"/* | sha256sum | cut -c1-64)"
}

scenario rest                --patient 3 --seconds 30
scenario female-65           --patient 6 --seconds 30
scenario mca-spasm           --patient 3 --seconds 30 --at 5 '@_hem1{sahml70}'
scenario ica-stenosis        --patient 3 --seconds 30 --at 5 '@_hem1{cadr80}'
scenario hypercapnia         --patient 3 --seconds 40 --at 5 '@_hem1{addco5}'
scenario subclavian-steal    --patient 3 --seconds 30 --at 5 '@_hem1{subl97}'
scenario view-and-depth      --patient 3 --seconds 30 --at 5 '@_ani1{view2}' --at 12 '@_fft1{depth60}'
scenario artery-report       --patient 3 --seconds 30 --at 5 '_arteria_L 1 ICA 100 10 50'
scenario carotid-compression --patient 3 --seconds 30 --at 8 '@_ana1{ccal0}' --at 18 '@_ana1{ccal1}'
scenario reset-and-preset    --patient 3 --seconds 40 --at 5 '@_hem1{reset}' --at 20 '@_hem1{case3}'

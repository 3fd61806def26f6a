#!/usr/bin/env bash
# The model-day soak: sonavi-sim with a seeded random command every 2 to 8
# model seconds, under the model's invariants (a run stops at its first
# violation). Prints per seed the wall time, the peak resident memory, how
# often the velocity bound (935 cm/s) held velocities back, and the first
# violation (or none).
#   bench/soak.sh build/release/tools/sonavi-sim/sonavi-sim [SECONDS] [SEEDS...]
# SECONDS defaults to 86400 (a model day), the seeds to 1 2 3.
set -uo pipefail
sim=${1:?usage: soak.sh SONAVI_SIM [SECONDS] [SEEDS...]}
seconds=${2:-86400}
shift $(( $# >= 2 ? 2 : 1 ))
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
violations=0
for seed in "${seeds[@]}"; do
  /usr/bin/time -v "$sim" --patient 3 --seconds "$seconds" --check --random-commands "$seed" > /dev/null 2> "$log"
  status=$?
  wall=$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
  rss=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$log")
  violation=$(grep -m1 'invariant violated' "$log" || true)
  bound=$(sed -n 's/^sonavi-sim: velocity bound engaged in //p' "$log")
  [ -n "$violation" ] && violations=$((violations + 1))
  printf 'seed %s: %s model s, wall %s, peak RSS %s KB, status %s, velocity bound in %s, %s\n' "$seed" \
    "$seconds" "$wall" "$rss" "$status" "${bound:-?}" "${violation:-no violation}"
done
echo "violations: $violations of ${#seeds[@]} runs"
[ "$violations" -eq 0 ]

#!/usr/bin/env bash
# The grid scene with and without its Waves3D grid: builds the release client
# when needed, runs bench/scenes/grid headless in fixed-step mode at 960x640
# and prints both frame times and their ratio.
#   grid_run.sh [FRAMES]   frames per run, default 120
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-120}
"$root/scripts/build.sh" release >/dev/null
client="$root/build/release/game/tovarn"
work="$root/build/release/bench-grid"
declare -A ms
for grid in 1 0; do
  rm -rf "$work" && mkdir -p "$work"
  out=$(KITE_BENCH_GRID=$grid "$client" --headless --resources "$root/bench/scenes/grid" --writable "$work" \
          --frames "$frames" --fixed-dt 0.0166667 --stats 2>&1)
  stats=$(sed -n 's/^tovarn: stats: //p' <<<"$out")
  echo "grid=$grid: $stats"
  ms[$grid]=$(sed -n 's/.*, \([0-9.]*\) ms\/frame.*/\1/p' <<<"$stats")
done
awk -v a="${ms[1]}" -v b="${ms[0]}" 'BEGIN { printf "with grid / without: %.2f\n", (b > 0 ? a / b : 0) }'

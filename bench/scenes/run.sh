#!/usr/bin/env bash
# The sprites scene at N = 1,000, 10,000 and 50,000: builds the release client
# when needed, runs bench/scenes/sprites headless in fixed-step mode at 960x640
# and prints milliseconds per frame (mean after the first frame), draw calls
# and vertices of the last frame.
#   run.sh [FRAMES]   frames per run, default 120
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-120}
if ! [[ "$frames" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: run.sh [FRAMES]" >&2
  exit 2
fi
"$root/scripts/build.sh" release >/dev/null
client="$root/build/release/game/tovarn"
scene="$root/bench/scenes/sprites"
work="$root/build/release/bench-scenes"

printf '%8s %10s %11s %10s %10s\n' sprites ms/frame "draw calls" vertices hidden
for n in 1000 10000 50000; do
  rm -rf "$work"
  mkdir -p "$work"
  status=0
  out=$(KITE_BENCH_SPRITES=$n "$client" --headless --resources "$scene" --writable "$work" \
          --frames "$frames" --fixed-dt 0.0166667 --stats 2>&1) || status=$?
  stats=$(sed -n 's/^tovarn: stats: //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] || ! grep -q "sprites scene: $n sprites" <<<"$out"; then
    echo "$out" >&2
    echo "run.sh: the scene with $n sprites failed (exit $status)" >&2
    exit 1
  fi
  # "frames F, M ms/frame, draw calls D, vertices V, hidden H, work C CPU-ms/frame"
  read -r ms calls verts hidden < <(sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, draw calls ([0-9]+), vertices ([0-9]+), hidden ([0-9]+)(, .*)?$/\1 \2 \3 \4/' <<<"$stats")
  printf '%8d %10s %11s %10s %10s\n' "$n" "$ms" "$calls" "$verts" "$hidden"
done

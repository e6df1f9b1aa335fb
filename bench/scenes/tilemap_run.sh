#!/usr/bin/env bash
# The tile-map scene over a 500 x 500 and a 100 x 100 map: builds the release
# client when needed, runs bench/scenes/tilemap headless in fixed-step mode at
# 960x640 with the camera scrolling, and prints both frame times and their
# ratio (culling keeps it near 1).
#   tilemap_run.sh [FRAMES]   frames per run, default 300
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-300}
if ! [[ "$frames" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tilemap_run.sh [FRAMES]" >&2
  exit 2
fi
"$root/scripts/build.sh" release >/dev/null
client="$root/build/release/game/tovarn"
work="$root/build/release/bench-tilemap"
declare -A ms
for side in 500 100; do
  rm -rf "$work" && mkdir -p "$work"
  out=$(KITE_BENCH_MAP=$side "$client" --headless --resources "$root/bench/scenes/tilemap" --writable "$work" \
          --frames "$frames" --fixed-dt 0.0166667 --stats 2>&1)
  stats=$(sed -n 's/^tovarn: stats: //p' <<<"$out")
  if [[ -z "$stats" ]] || ! grep -q "tilemap scene: ${side}x${side} map" <<<"$out"; then
    echo "$out" >&2
    echo "tilemap_run.sh: the ${side} x ${side} run failed" >&2
    exit 1
  fi
  echo "${side}x${side}: $stats"
  ms[$side]=$(sed -n 's/.*, \([0-9.]*\) ms\/frame.*/\1/p' <<<"$stats")
done
awk -v a="${ms[500]}" -v b="${ms[100]}" 'BEGIN { printf "500x500 / 100x100: %.2f (target: at most 1.30)\n", (b > 0 ? a / b : 0) }'

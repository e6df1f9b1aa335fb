#!/usr/bin/env bash
# One benchmark scene run twice with a setting at two values: builds the
# release client when needed, runs bench/scenes/SCENE headless in fixed-step
# mode with VAR=A and then VAR=B, and prints both frame statistics and the
# ratio of their frame times (A over B).
#   pair_run.sh SCENE VAR A B [FRAMES]   frames per run, default 120
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if (($# < 4)); then
  echo "usage: pair_run.sh SCENE VAR A B [FRAMES]" >&2
  exit 2
fi
scene=$1 var=$2 a=$3 b=$4
frames=${5:-120}
if ! [[ "$frames" =~ ^[1-9][0-9]*$ ]]; then
  echo "pair_run.sh: FRAMES must be a count" >&2
  exit 2
fi
"$root/scripts/build.sh" release >/dev/null
client="$root/build/release/game/tovarn"
work="$root/build/release/bench-$scene"
declare -A ms
for value in "$a" "$b"; do
  rm -rf "$work" && mkdir -p "$work"
  status=0
  out=$(env "$var=$value" "$client" --headless --resources "$root/bench/scenes/$scene" --writable "$work" \
          --frames "$frames" --fixed-dt 0.0166667 --stats 2>&1) || status=$?
  stats=$(sed -n 's/^tovarn: stats: //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]]; then
    echo "$out" >&2
    echo "pair_run.sh: $scene with $var=$value failed (exit $status)" >&2
    exit 1
  fi
  echo "$var=$value: $stats"
  ms[$value]=$(sed -n 's/.*, \([0-9.]*\) ms\/frame.*/\1/p' <<<"$stats")
done
awk -v x="${ms[$a]}" -v y="${ms[$b]}" -v a="$a" -v b="$b" \
  'BEGIN { printf "%s / %s: %.2f\n", a, b, (y > 0 ? x / y : 0) }'

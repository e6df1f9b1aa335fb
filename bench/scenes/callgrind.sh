#!/usr/bin/env bash
# Instructions and simulated cache misses a frame of the sprites scene, by
# part of the program (Kite's own code, LuaJIT's C API, the C and C++
# runtime, the driver with the JIT code), then Kite's costliest functions.
# Callgrind collects inside Director::drawScene only, with llvmpipe's
# rasterisers on the main thread (LP_NUM_THREADS=0) so that their work is
# counted too; a run of LONG frames less one of SHORT frames, over their
# difference, leaves out start-up and the first frames. Instruction counts
# do not depend on the machine's load; the misses are those of callgrind's
# cache model: D1 as the host's, LL 8 MB 16-way (KITE_CALLGRIND_LL, as
# valgrind's --LL), smaller than the scene's working set at 10,000 sprites as
# on a host with a small last-level cache slice; the sizes are printed.
#   callgrind.sh [SPRITES [DRIVE [SIDE]]]   default 10000 lua 2
# DRIVE is lua or actions. KITE_CALLGRIND_CLIENT names another client (the
# default is the release client, built if missing); KITE_CALLGRIND_FRAMES
# "LONG SHORT" (default "17 7"); KITE_COMPARE_CPUS the CPUs (as compare.sh);
# KITE_CALLGRIND_KEEP a folder to keep the two output files in;
# KITE_CALLGRIND_TOP how many of Kite's functions to list (25).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
n=${1:-10000} drive=${2:-lua} side=${3:-2}
read -r long short <<<"${KITE_CALLGRIND_FRAMES:-17 7}"
for v in "$n" "$long" "$short"; do
  [[ "$v" =~ ^[1-9][0-9]*$ ]] || { echo "usage: callgrind.sh [SPRITES [lua|actions [2|32]]]" >&2; exit 2; }
done
[[ "$drive" == lua || "$drive" == actions ]] || { echo "callgrind.sh: DRIVE is lua or actions" >&2; exit 2; }
[[ "$side" == 2 || "$side" == 32 ]] || { echo "callgrind.sh: SIDE is 2 or 32" >&2; exit 2; }
((long > short)) || { echo "callgrind.sh: LONG must be more frames than SHORT" >&2; exit 2; }

"$root/scripts/deps.sh" valgrind
client=${KITE_CALLGRIND_CLIENT:-}
if [[ -z "$client" ]]; then
  "$root/scripts/build.sh" release >/dev/null
  client="$root/build/release/game/tovarn"
fi
ncpu=$(nproc --all)
cpus=${KITE_COMPARE_CPUS:-$((ncpu > 4 ? ncpu - 4 : 0))-$((ncpu - 1))}
work=$(mktemp -d)
if [[ -n "${KITE_CALLGRIND_KEEP:-}" ]]; then
  trap 'mkdir -p "$KITE_CALLGRIND_KEEP" && cp "$work"/*.out "$KITE_CALLGRIND_KEEP"/; rm -rf "$work"' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi

export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0
export KITE_BENCH_SPRITES=$n KITE_BENCH_TEXTURE=$side KITE_BENCH_DRIVE=$drive
run() {
  local frames=$1
  mkdir -p "$work/w$frames"
  taskset -c "$cpus" valgrind --tool=callgrind --cache-sim=yes --LL="${KITE_CALLGRIND_LL:-8388608,16,64}" \
    --toggle-collect='kite::Director::drawScene()' --callgrind-out-file="$work/$frames.out" \
    "$client" --headless --resources "$root/bench/scenes/sprites" --writable "$work/w$frames" \
    --frames "$frames" --fixed-dt 0.0166667 >"$work/$frames.log" 2>&1 ||
    { echo "callgrind.sh: the run of $frames frames failed" >&2; cat "$work/$frames.log" >&2; exit 1; }
}
run "$long" &
first=$!
run "$short"
wait "$first"

echo "callgrind.sh: $n sprites ${side}x$side, $drive-driven, $long less $short frames, $(date -u '+%Y-%m-%d %H:%M UTC'), CPU $(lscpu | sed -n 's/^Model name:[[:space:]]*//p'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
grep -h '^desc: \(I1\|D1\|LL\) cache' "$work/$long.out" | sed 's/^desc: /  /'
python3 "$root/bench/scenes/callgrind_split.py" "$work/$long.out" "$work/$short.out" $((long - short)) \
  "${KITE_CALLGRIND_TOP:-25}"

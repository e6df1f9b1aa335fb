#!/usr/bin/env bash
# Where a frame of the sprites scene spends its CPU time, thread by thread:
# Kite headless (Lua- and action-driven), the floor and LOVE (in a window of
# an Xvfb server the script starts), each pinned to the same CPUs on
# llvmpipe as compare.sh runs them. Each program runs for FRAMES frames;
# perf counts the CPU time of its threads over SECONDS of its steady state
# (after its start-up), and the script prints CPU-ms a frame of the main
# thread and of llvmpipe's rasteriser threads together, and their sum over
# the frame's wall time (how many CPUs the frame keeps busy). CPU time, not
# wall time, is the figure to read on a loaded machine.
#   threads.sh [SPRITES [SIDE [FRAMES [SECONDS]]]]   default 10000 2 1200 3
# KITE_COMPARE_CPUS as in compare.sh (default the last four CPUs).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
n=${1:-10000} side=${2:-2} frames=${3:-1200} seconds=${4:-3}
for v in "$n" "$side" "$frames" "$seconds"; do
  [[ "$v" =~ ^[1-9][0-9]*$ ]] || { echo "usage: threads.sh [SPRITES [SIDE [FRAMES [SECONDS]]]]" >&2; exit 2; }
done

# shellcheck source=sprites_env.sh
source "$root/bench/scenes/sprites_env.sh"
sprites_prepare love xvfb linux-perf libpng-dev libegl-dev libgles-dev
work="$root/build/release/bench-threads"
export KITE_BENCH_SPRITES=$n KITE_BENCH_TEXTURE=$side KITE_BENCH_FRAMES=$frames
out=$(mktemp)
sprites_xvfb "$out"

# measure NAME COMMAND...: one line for the program run by COMMAND.
measure() {
  local name=$1
  shift
  "$@" >"$out" 2>&1 &
  local pid=$! target counts
  sleep 4
  target=$(pgrep -P "$pid" | head -n 1 || true)
  target=${target:-$pid}
  counts=$(perf stat --per-thread -x, -e task-clock -p "$target" -- sleep "$seconds" 2>&1 || true)
  wait "$pid" || { echo "threads.sh: $name failed" >&2; cat "$out" >&2; exit 1; }
  local ms
  ms=$(sed -nE 's/.*stats: frames [0-9]+, ([0-9.]+) ms\/frame.*/\1/p' "$out" | head -n 1)
  [[ -n "$ms" ]] || { echo "threads.sh: $name printed no stats" >&2; cat "$out" >&2; exit 1; }
  # Lines "comm-tid,msec,unit,event,...": the busiest thread not of
  # llvmpipe is the main one.
  awk -F, -v name="$name" -v ms="$ms" -v s="$seconds" '
    $4 == "task-clock" {
      cpu = $2 + 0
      if ($1 ~ /^llvmpipe-/) raster += cpu
      else if (cpu > mainc) { other += mainc; mainc = cpu }
      else other += cpu
    }
    END {
      f = s * 1000 / ms
      printf "%-18s %8.2f %10.2f %10.2f %8.2f %6.2f\n", name, ms, mainc / f, raster / f, other / f, (mainc + raster + other) / f / ms
    }' <<<"$counts"
}

echo "threads.sh: $n sprites, ${side}x$side, CPUs $cpus ($LP_NUM_THREADS llvmpipe threads), $seconds s of $frames frames, CPU $(lscpu | sed -n 's/^Model name:[[:space:]]*//p'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-18s %8s %10s %10s %8s %6s\n" program "ms/frame" "main CPU" "raster CPU" "other" CPUs
for drive in lua actions; do
  rm -rf "$work" && mkdir -p "$work"
  KITE_BENCH_DRIVE=$drive measure "kite-$drive" taskset -c "$cpus" "$client" --headless \
    --resources "$scene" --writable "$work" --frames "$frames" --fixed-dt 0.0166667 --stats
done
measure floor taskset -c "$cpus" "$floor" "$scene/res/sprite-$side.png" "$n" "$frames"
measure love taskset -c "$cpus" love "$root/bench/peers/love-sprites"

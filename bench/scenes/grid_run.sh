#!/usr/bin/env bash
# The grid scene with and without its Waves3D grid (release client, headless,
# fixed-step, 960x640): both frame times and their ratio, with grid over
# without.
#   grid_run.sh [FRAMES]   frames per run, default 120
exec "$(dirname "$0")/pair_run.sh" grid KITE_BENCH_GRID 1 0 "$@"

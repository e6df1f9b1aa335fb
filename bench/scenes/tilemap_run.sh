#!/usr/bin/env bash
# The tile-map scene over a 500 x 500 and a 100 x 100 map (release client,
# headless, fixed-step, 960x640, the camera scrolling): both frame times and
# their ratio, 500 over 100; culling keeps it within 1.3.
#   tilemap_run.sh [FRAMES]   frames per run, default 300
exec "$(dirname "$0")/pair_run.sh" tilemap KITE_BENCH_MAP 500 100 "${1:-300}"

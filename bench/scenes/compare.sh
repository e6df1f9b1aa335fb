#!/usr/bin/env bash
# The sprites scene in Kite against its twin in LOVE (bench/peers/love-sprites),
# both on Mesa's llvmpipe and on the same CPUs, both in a window of one Xvfb
# server the script starts, Kite also headless, and the floor
# (bench/floor/sprite_floor.c: the same quads and texture in one bare draw
# call) for each row. Per row it prints the milliseconds per frame (mean after
# the first frame) of each and the ratios against their targets:
#   win/LOVE   Kite's window over LOVE's
#   win/floor  Kite's window over the floor
#   head+P     Kite's window over its headless frame plus LOVE's own present
#              cost (LOVE's one-sprite frame): at most 1.1 on every row
#   actions    Kite headless, action-driven, over LOVE (rows marked a)
#   spread     the slowest of Kite's window and of its headless tries over the
#              fastest (how much the host moved during the line)
# Each line runs every program KITE_COMPARE_TRIES times (default 5) by turns
# and gives each one's fastest try: a host that slows a run now and then (a
# shared machine) moves single runs by up to half, and only ever slows them.
# Row targets: one sprite, win/LOVE at most 1; translucent or tinted rows,
# win/LOVE at most 0.67, or win/floor at most 1.1 where the floor is above
# 0.67 x LOVE; 2 x 2 rows, win/LOVE at most 0.5; opaque 32 x 32 rows,
# win/LOVE at most 0.67; actions at most 0.4.
# Then the tile-map scene (bench/scenes/tilemap) against its twin in LOVE
# (bench/peers/love-tilemap: a SpriteBatch of the tiles in view, refilled
# every frame), the classic map at 256 x 256 and 1024 x 1024 cells and the
# fast one at 256 x 256: win/LOVE at most 0.5, head+P at most 1.1; Kite must
# draw at least the tiles LOVE draws and at most twice as many (culled). Their
# floor is bench/floor/tile_floor.c (the view's tiles, unblended, through a
# texture-only program in one bare draw).
# Last, start-up: the one-sprite scene in Kite's window and in the sprites
# twin, each run by turns, the fastest try of each: the wall time from
# starting the program to its first frame presented (the program prints the
# real-time clock right after its first present; the script notes it before
# it starts the program) and the peak resident memory of the whole run.
# Targets: Kite's window at most 0.8 x LOVE's to the first frame and at most
# 1.0 x LOVE's peak memory; Kite headless stands beside them.
# Installs love and xvfb when missing, builds the release client and the floor.
#   compare.sh [FRAMES]   frames per run, default 120
# KITE_COMPARE_CPUS picks the CPU set (taskset list, default the last four);
# KITE_COMPARE_RUNS the lines of each row (default 1); KITE_COMPARE_ROWS, a
# regular expression, only the rows whose names match (default all);
# KITE_COMPARE_CAPTURE, a folder, keeps each map and label row's last frame
# of both engines there (NAME-kite.png, NAME-love.png) for looking at them.
# Last, the labels rows: bench/scenes/labels against bench/peers/love-labels,
# 500 TrueType labels (win/LOVE at most 0.5) and 500 system-font labels of
# the same family (win/LOVE at most 0.67), each given a new text every frame;
# the TrueType row's floor is bench/floor/glyph_floor.c (the same glyph
# quads, program and blend in one bare draw).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-120}
runs=${KITE_COMPARE_RUNS:-1}
tries=${KITE_COMPARE_TRIES:-5}
only=${KITE_COMPARE_ROWS:-}
capture=${KITE_COMPARE_CAPTURE:-}
if ! [[ "$frames" =~ ^[1-9][0-9]*$ ]] || ((frames < 2)) || ! [[ "$runs" =~ ^[1-9][0-9]*$ ]] ||
   ! [[ "$tries" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: compare.sh [FRAMES]   (FRAMES at least 2; KITE_COMPARE_RUNS and KITE_COMPARE_TRIES at least 1)" >&2
  exit 2
fi

# shellcheck source=sprites_env.sh
source "$root/bench/scenes/sprites_env.sh"
sprites_prepare love xvfb libpng-dev libegl-dev libgles-dev
work="$root/build/release/bench-compare"

fail() {
  echo "$2" >&2
  echo "compare.sh: $1" >&2
  exit 1
}

# One X server for both engines' windows, on a display it picks itself.
sprites_xvfb

# Each program's run: the settings (VAR=VALUE) go into its environment, and
# every LINE (a regular expression) must stand in what it prints; a failed
# run ends the script with what the program printed.
# settings_and_lines VAR=VALUE... -- LINE...: sets vars and lines.
settings_and_lines() {
  vars=() lines=()
  while [[ "$1" != -- ]]; do vars+=("$1"); shift; done
  shift
  lines=("$@")
}
# expect_lines WHAT OUTPUT: fails unless every line of lines stands in OUTPUT.
expect_lines() {
  local line
  for line in "${lines[@]}"; do
    grep -q -- "$line" <<<"$2" || fail "$1: no line '$line'" "$2"
  done
}

# kite_scene SCENE MODE CAPTURE VAR=VALUE... -- LINE...: "ms drawn" of one
# run of bench/scenes/SCENE in the client (MODE --window or --headless),
# drawn the vertices counting those of quads that later opaque ones hide;
# CAPTURE, a folder or empty, keeps the last frame there.
kite_scene() {
  local scene_name=$1 mode=$2 shot=$3 vars lines
  shift 3
  settings_and_lines "$@"
  rm -rf "$work" && mkdir -p "$work"
  local out status=0 extra=()
  [[ -n "$shot" ]] && extra=(--capture "$shot")
  out=$(env "${vars[@]}" taskset -c "$cpus" "$client" "$mode" --resources "$root/bench/scenes/$scene_name" \
          --writable "$work" --frames "$frames" --fixed-dt 0.0166667 --stats "${extra[@]}" 2>&1) || status=$?
  local what="Kite $mode, $scene_name scene, ${vars[*]}" stats figures
  stats=$(sed -n 's/^tovarn: stats: //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] || grep -q "LUA ERROR" <<<"$out"; then
    fail "$what, failed (exit $status)" "$out"
  fi
  expect_lines "$what" "$out"
  if [[ "$mode" == --window ]] && grep -q "frames go through the X socket" <<<"$out"; then
    echo "compare.sh: $(grep -m1 "frames go through the X socket" <<<"$out")" >&2
  fi
  # "frames F, M ms/frame, draw calls D, vertices V, hidden H[, work C CPU-ms/frame]"
  figures=$(sed -nE 's/^frames [0-9]+, ([0-9.]+) ms\/frame, draw calls [0-9]+, vertices ([0-9]+), hidden ([0-9]+)(, .*)?$/\1 \2 \3/p' <<<"$stats")
  [[ -n "$figures" ]] || fail "$what: no figures in its stats line: $stats" "$out"
  local ms drawn hidden
  read -r ms drawn hidden <<<"$figures"
  echo "$ms $((drawn + hidden))"
}

# love_twin TWIN CAPTURE VAR=VALUE... -- LINE...: "ms things calls renderer"
# of one run of the LOVE twin bench/peers/TWIN in a window of the script's X
# server (things: what its stats line counts); CAPTURE, a PNG file or empty,
# keeps the last frame. Its renderer must be llvmpipe.
love_twin() {
  local twin=$1 shot=$2 vars lines
  shift 2
  settings_and_lines "$@"
  local out status=0
  out=$(env "${vars[@]}" KITE_BENCH_FRAMES="$frames" KITE_BENCH_CAPTURE="$shot" taskset -c "$cpus" \
          love "$root/bench/peers/$twin" 2>&1) || status=$?
  local what="LOVE $twin, ${vars[*]}" stats renderer figures
  stats=$(sed -n "s/^$twin: stats: //p" <<<"$out")
  renderer=$(sed -n "s/^$twin: renderer //p" <<<"$out")
  [[ $status -eq 0 && -n "$stats" ]] || fail "$what, failed (exit $status)" "$out"
  expect_lines "$what" "$out"
  grep -q llvmpipe <<<"$renderer" || fail "LOVE does not render with llvmpipe: $renderer" "$out"
  # "frames F, M ms/frame, THINGS N, draw calls D"
  figures=$(sed -nE 's/^frames [0-9]+, ([0-9.]+) ms\/frame, [a-z]+ ([0-9]+), draw calls ([0-9]+)$/\1 \2 \3/p' <<<"$stats")
  [[ -n "$figures" ]] || fail "$what: no figures in its stats line: $stats" "$out"
  echo "$figures $renderer"
}

# sprites_args DRIVE SIDE ALPHA TINT N: sets args to the sprites scene's
# settings and lines for kite_scene.
sprites_args() {
  args=(KITE_BENCH_SPRITES="$5" KITE_BENCH_TEXTURE="$2" KITE_BENCH_ALPHA="$3" KITE_BENCH_TINT="$4"
        KITE_BENCH_DRIVE="$1" -- "sprites scene: $5 sprites" "sprites scene: ${2}x$2 texture, driven by $1"
        "sprites scene: texels at alpha $3, ")
}
# sprites_love SIDE ALPHA TINT N: love_twin's figures of the sprites twin.
sprites_love() {
  love_twin love-sprites "" KITE_BENCH_SPRITES="$4" KITE_BENCH_TEXTURE="$1" KITE_BENCH_ALPHA="$2" \
    KITE_BENCH_TINT="$3" -- "love-sprites: $4 sprites at 960x640, ${1}x$1 texture" "love-sprites: texels at alpha $2, "
}

# floor_run SIDE ALPHA TINT N: ms of the bare GL frame.
floor_run() {
  local file="$scene/res/sprite-$1.png" out status=0
  [[ "$2" == 1 ]] || file="$scene/res/sprite-$1-a50.png"
  out=$(taskset -c "$cpus" "$floor" "$file" "$4" "$frames" "$3" 2>&1) || status=$?
  local stats
  stats=$(sed -n 's/^sprite_floor: stats: //p' <<<"$out")
  [[ $status -eq 0 && -n "$stats" ]] || fail "floor, $4 sprites, ${1}x$1, failed (exit $status)" "$out"
  sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, sprites [0-9]+$/\1/' <<<"$stats"
}

ratio() { awk -v x="$1" -v y="$2" 'BEGIN { printf "%.2f", (y > 0 ? x / y : 0) }'; }
# least A B: the smaller number, B where A is empty; most: the larger.
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
most() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 > a + 0) ? b : a }'; }
quads() { (($1 == 4 * $2 || $1 == 6 * $2)); }
within() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; }

# The rows, in the order they run: name, scene, then the scene's columns.
#   sprites: texture side, texel alpha, tint, sprites, kind, actions (a: also
#            Kite headless and action-driven). Kinds: one (one sprite), fill
#            (translucent or tinted 32 x 32), cpu (2 x 2), opaque (opaque
#            32 x 32).
#   tilemap: the map's side in cells, its kind.
#   labels:  the labels, their kind (ttf or system).
rows=(
  "one-sprite sprites 32 1 0 1 one -"
  "1k-transl-tinted sprites 32 0.5 1 1000 fill -"
  "10k-2x2 sprites 2 1 0 10000 cpu a"
  "50k-2x2 sprites 2 1 0 50000 cpu a"
  "10k-32-opaque sprites 32 1 0 10000 opaque a"
  "10k-32-alpha0.5 sprites 32 0.5 0 10000 fill -"
  "10k-32-tinted sprites 32 1 1 10000 fill -"
  "50k-32-alpha0.5 sprites 32 0.5 0 50000 fill -"
  "50k-32-opaque sprites 32 1 0 50000 opaque a"
  "classic-256 tilemap 256 classic"
  "classic-1024 tilemap 1024 classic"
  "fast-256 tilemap 256 fast"
  "labels-500 labels 500 ttf"
  "labels-500-system labels 500 system"
  "start-up startup"
)

# One try of a row, by its scene: SCENE_try COLUMNS... runs each program
# once and sets love_try, win_try and head_try (ms), and floor_try and
# act_try where the row has them. The tile-map and labels rows keep their
# last frames in shot_love and shot_kite when those are set.
# kite_twice SCENE VAR=VALUE... -- LINE...: the window and the headless run.
kite_twice() {
  local out
  out=$(kite_scene "$1" --window "$shot_kite" "${@:2}") || exit 1
  read -r win_try win_drawn <<<"$out"
  out=$(kite_scene "$1" --headless "" "${@:2}") || exit 1
  read -r head_try head_drawn <<<"$out"
}
# Every program must draw the N sprites asked.
sprites_try() {
  local out args love_sprites act_drawn
  out=$(sprites_love "$1" "$2" "$3" "$4") || exit 1
  read -r love_try love_sprites _ love_renderer <<<"$out"
  sprites_args lua "$@"
  kite_twice sprites "${args[@]}"
  floor_try=$(floor_run "$@") || exit 1
  if ((love_sprites != $4)) || ! quads "$win_drawn" "$4" || ! quads "$head_drawn" "$4"; then
    fail "sprites drawn differ: LOVE $love_sprites, Kite $win_drawn and $head_drawn vertices, asked $4" ""
  fi
  if [[ "$6" == a ]]; then
    sprites_args actions "$@"
    out=$(kite_scene sprites --headless "" "${args[@]}") || exit 1
    read -r act_try act_drawn <<<"$out"
    quads "$act_drawn" "$4" || fail "sprites drawn differ: Kite actions $act_drawn vertices, asked $4" ""
  fi
}
# Kite must draw at least the tiles LOVE draws and at most twice as many.
tilemap_try() {
  local out love_tiles drawn
  out=$(love_twin love-tilemap "$shot_love" KITE_BENCH_MAP="$1" -- "love-tilemap: ${1}x$1 map at 960x640") || exit 1
  read -r love_try love_tiles _ <<<"$out"
  kite_twice tilemap KITE_BENCH_MAP="$1" KITE_BENCH_MAP_KIND="$2" -- "tilemap scene: ${1}x$1 $2 map at 960x640"
  for drawn in "$win_drawn" "$head_drawn"; do
    if ((drawn < 6 * love_tiles || drawn > 12 * love_tiles)); then
      fail "tiles drawn differ: LOVE $love_tiles, Kite $drawn vertices (6 a tile)" ""
    fi
  done
  floor_try=$(tile_floor_run) || exit 1
}
# tile_floor_run: ms of the bare GL frame of the tile-map scene's view.
tile_floor_run() {
  local out status=0 ms
  out=$(taskset -c "$cpus" "$tile_floor" "$frames" 2>&1) || status=$?
  ms=$(sed -nE 's/^([0-9.]+) ms\/frame \(.*$/\1/p' <<<"$out")
  [[ $status -eq 0 && -n "$ms" ]] || fail "tile floor failed (exit $status)" "$out"
  echo "$ms"
}
labels_try() {
  local out
  out=$(love_twin love-labels "$shot_love" KITE_BENCH_LABELS="$1" -- "love-labels: $1 labels at 960x640") || exit 1
  read -r love_try _ <<<"$out"
  kite_twice labels KITE_BENCH_LABELS="$1" KITE_BENCH_LABEL_FONT="$2" -- "labels scene: $1 labels at 960x640"
  [[ "$2" == ttf && "$1" == 500 ]] && { floor_try=$(glyph_floor_run) || exit 1; }
  return 0
}
# glyph_floor_run: ms of the bare GL frame of the labels scene's glyph quads.
glyph_floor_run() {
  local out status=0 stats
  out=$(taskset -c "$cpus" "$glyph_floor" "$frames" 2>&1) || status=$?
  stats=$(sed -n 's/^glyph_floor: stats: //p' <<<"$out")
  [[ $status -eq 0 && -n "$stats" ]] || fail "glyph floor failed (exit $status)" "$out"
  sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, .*$/\1/' <<<"$stats"
}

# startup_run WHAT PROGRAM...: "ms kilobytes" of one run: the milliseconds
# from starting PROGRAM to the first frame it says it presented ("first
# frame at T ns", the real-time clock) and its peak resident memory.
startup_run() {
  local what=$1 out status=0 start first peak
  shift
  start=${EPOCHREALTIME/./}
  out=$(/usr/bin/time -f "compare.sh: peak %M kB" taskset -c "$cpus" "$@" 2>&1) || status=$?
  first=$(sed -nE 's/^[a-z-]+: first frame at ([0-9]+) ns$/\1/p' <<<"$out")
  peak=$(sed -nE 's/^compare.sh: peak ([0-9]+) kB$/\1/p' <<<"$out")
  [[ $status -eq 0 && -n "$first" && -n "$peak" ]] || fail "$what, start-up, failed (exit $status)" "$out"
  ! grep -q "LUA ERROR" <<<"$out" || fail "$what, start-up: a script failed" "$out"
  awk -v f="$first" -v s="$start" -v p="$peak" 'BEGIN { printf "%.1f %d\n", (f / 1000 - s) / 1000, p }'
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
# The start-up row: each program's fastest first frame and its least peak.
startup_row() {
  local love_ms="" win_ms="" head_ms="" love_kb="" win_kb="" head_kb="" out ms kb mode
  local sprite=(KITE_BENCH_SPRITES=1 KITE_BENCH_TEXTURE=32 KITE_BENCH_ALPHA=1 KITE_BENCH_TINT=0)
  for _ in $(seq "$tries"); do
    out=$(startup_run "LOVE love-sprites" env "${sprite[@]}" KITE_BENCH_FRAMES="$frames" \
            love "$root/bench/peers/love-sprites") || exit 1
    read -r ms kb <<<"$out"
    love_ms=$(least "$love_ms" "$ms") love_kb=$(least "$love_kb" "$kb")
    for mode in --window --headless; do
      rm -rf "$work" && mkdir -p "$work"
      out=$(startup_run "Kite $mode" env "${sprite[@]}" KITE_BENCH_DRIVE=lua "$client" "$mode" \
              --resources "$root/bench/scenes/sprites" --writable "$work" --frames "$frames" \
              --fixed-dt 0.0166667 --stats) || exit 1
      read -r ms kb <<<"$out"
      if [[ "$mode" == --window ]]; then
        win_ms=$(least "$win_ms" "$ms") win_kb=$(least "$win_kb" "$kb")
      else
        head_ms=$(least "$head_ms" "$ms") head_kb=$(least "$head_kb" "$kb")
      fi
    done
  done
  local first_r mem_r
  first_r=$(ratio "$win_ms" "$love_ms")
  mem_r=$(ratio "$win_kb" "$love_kb")
  verdicts=""
  check first "$first_r" 0.8
  check memory "$mem_r" 1.0
  printf '%-17s %3s %8s %8s %8s %9s %8s %8s %8s %9s %s\n' "$1" "$2" "$love_ms" "$win_ms" "$head_ms" "$first_r" \
         "$(mb "$love_kb")" "$(mb "$win_kb")" "$(mb "$head_kb")" "$mem_r" "$verdicts"
}

echo "compare.sh: CPUs $cpus ($threads llvmpipe threads), $frames frames per run, the fastest of $tries tries a line, fixed step 1/60 s, X server $DISPLAY"
# The host: figures of one host do not carry to another, so each run names
# its CPU, its load when it starts and the floor of the CPU-bound rows.
lscpu_field() { lscpu | sed -n "s/^$1:[[:space:]]*//p" | head -n 1; }
echo "compare.sh: CPU $(lscpu_field 'Model name') (family $(lscpu_field 'CPU family'), model $(lscpu_field 'Model')), $(nproc --all) CPUs, $(lscpu_field 'Thread(s) per core') thread(s) per core, kernel $(uname -r), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "compare.sh: floor (bench/floor/sprite_floor.c) of 10,000 2 x 2 sprites: $(floor_run 2 1 0 10000) ms a frame"
header='%-17s %3s %8s %8s %8s %8s %9s %9s %8s %8s %-9s %-5s\n'
printf "$header" row run "LOVE ms" "win ms" "head ms" "floor ms" "win/LOVE" "win/floor" "head+P" actions spread targets
met=0 total=0 present=""
# check NAME RATIO TARGET: counts one target and adds "NAME ok|over" to verdicts.
check() {
  total=$((total + 1))
  local v=over
  if within "$2" "$3"; then met=$((met + 1)); v=ok; fi
  verdicts+="${verdicts:+, }$1 $v"
}
# P when the one-sprite row did not run: LOVE's fastest one-sprite frame.
need_present() {
  [[ -z "$present" ]] || return 0
  local out
  for _ in $(seq "$tries"); do
    out=$(sprites_love 32 1 0 1) || exit 1
    present=$(least "$present" "${out%% *}")
  done
  echo "compare.sh: LOVE's one-sprite frame, $present ms, is its present cost P" >&2
}
for row in "${rows[@]}"; do
  read -r name scene_name columns <<<"$row"
  [[ -z "$only" || "$name" =~ $only ]] || continue
  read -r -a columns <<<"$columns"
  if [[ "$scene_name" == startup ]]; then
    printf '%-17s %3s %8s %8s %8s %9s %8s %8s %8s %9s %s\n' row run "LOVE ms" "win ms" "head ms" "win/LOVE" \
           "LOVE MB" "win MB" "head MB" "win/LOVE" targets
    for run in $(seq "$runs"); do startup_row "$name" "$run"; done
    continue
  fi
  kind=$scene_name actions=-
  if [[ "$scene_name" == sprites ]]; then
    kind=${columns[4]} actions=${columns[5]}
  else
    [[ "$scene_name" == labels && "${columns[1]}" == system ]] && kind=system
    need_present
  fi
  for run in $(seq "$runs"); do
    love_ms="" win_ms="" head_ms="" floor_ms="" act_ms="" win_top="" head_top=""
    for try in $(seq "$tries"); do
      shot_love="" shot_kite="" floor_try="" act_try=""
      if [[ -n "$capture" && "$try" == 1 && "$scene_name" != sprites ]]; then
        mkdir -p "$capture/$name-kite"
        shot_love="$capture/$name-love.png" shot_kite="$capture/$name-kite"
      fi
      "${scene_name}_try" "${columns[@]}"
      [[ -n "$shot_kite" ]] && mv "$shot_kite/last-frame.png" "$capture/$name-kite.png" && rmdir "$shot_kite"
      love_ms=$(least "$love_ms" "$love_try")
      win_ms=$(least "$win_ms" "$win_try")
      head_ms=$(least "$head_ms" "$head_try")
      floor_ms=$(least "$floor_ms" "$floor_try")
      act_ms=$(least "$act_ms" "$act_try")
      win_top=$(most "$win_top" "$win_try")
      head_top=$(most "$head_top" "$head_try")
    done
    if [[ "$kind" == one && -z "$present" ]]; then
      present=$love_ms
      echo "compare.sh: LOVE renders with $love_renderer; its one-sprite frame, $present ms, is its present cost P" >&2
    fi
    win_love=$(ratio "$win_ms" "$love_ms")
    win_floor=-
    [[ -n "$floor_ms" ]] && win_floor=$(ratio "$win_ms" "$floor_ms")
    head_p=$(ratio "$win_ms" "$(awk -v h="$head_ms" -v p="${present:-0}" 'BEGIN { print h + p }')")
    verdicts=""
    check head+P "$head_p" 1.1
    case "$kind" in
      one) check win/LOVE "$win_love" 1 ;;
      cpu | tilemap | labels) check win/LOVE "$win_love" 0.5 ;;
      opaque | system) check win/LOVE "$win_love" 0.67 ;;
      fill)
        # Where the floor itself is above 0.67 x LOVE, the floor is the target.
        if awk -v f="$floor_ms" -v l="$love_ms" 'BEGIN { exit !(f > 0.67 * l) }'; then
          check win/floor "$win_floor" 1.1
        else
          check win/LOVE "$win_love" 0.67
        fi ;;
    esac
    act_r=-
    if [[ "$actions" == a ]]; then
      act_r=$(ratio "$act_ms" "$love_ms")
      check actions "$act_r" 0.4
    fi
    spread="$(ratio "$win_top" "$win_ms")/$(ratio "$head_top" "$head_ms")"
    printf "$header" "$name" "$run" "$love_ms" "$win_ms" "$head_ms" "${floor_ms:--}" "$win_love" \
           "$win_floor" "$head_p" "$act_r" "$spread" "$verdicts"
  done
done
echo "compare.sh: $met of $total ratios at or under their targets"

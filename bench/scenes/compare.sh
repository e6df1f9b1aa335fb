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
# draw at least the tiles LOVE draws and at most twice as many (culled).
# Installs love and xvfb when missing, builds the release client and the floor.
#   compare.sh [FRAMES]   frames per run, default 120
# KITE_COMPARE_CPUS picks the CPU set (taskset list, default the last four);
# KITE_COMPARE_RUNS the lines of each row (default 1); KITE_COMPARE_ROWS, a
# regular expression, only the rows whose names match (default all);
# KITE_COMPARE_CAPTURE, a folder, keeps each map and label row's last frame
# of both engines there (NAME-kite.png, NAME-love.png) for looking at them.
# Last, the labels row: bench/scenes/labels against bench/peers/love-labels.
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

# kite SIDE ALPHA TINT N DRIVE MODE: "ms vertices" of one run of the Kite
# scene (MODE --window or --headless), the vertices of quads that later
# opaque ones hide counted in.
kite() {
  rm -rf "$work" && mkdir -p "$work"
  local out status=0
  out=$(KITE_BENCH_SPRITES=$4 KITE_BENCH_TEXTURE=$1 KITE_BENCH_ALPHA=$2 KITE_BENCH_TINT=$3 \
          KITE_BENCH_DRIVE=$5 taskset -c "$cpus" \
          "$client" "$6" --resources "$scene" --writable "$work" \
          --frames "$frames" --fixed-dt 0.0166667 --stats 2>&1) || status=$?
  local stats
  stats=$(sed -n 's/^tovarn: stats: //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] || grep -q "LUA ERROR" <<<"$out" ||
     ! grep -q "sprites scene: $4 sprites" <<<"$out" ||
     ! grep -q "sprites scene: ${1}x$1 texture, driven by $5" <<<"$out" ||
     ! grep -q "sprites scene: texels at alpha $2, " <<<"$out"; then
    fail "Kite $6, $4 sprites, ${1}x$1, alpha $2, tint $3, $5-driven, failed (exit $status)" "$out"
  fi
  if [[ "$6" == --window ]] && grep -q "frames go through the X socket" <<<"$out"; then
    echo "compare.sh: $(grep -m1 "frames go through the X socket" <<<"$out")" >&2
  fi
  local ms drawn hidden
  read -r ms drawn hidden < <(sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, draw calls [0-9]+, vertices ([0-9]+), hidden ([0-9]+)(, .*)?$/\1 \2 \3/' <<<"$stats")
  echo "$ms $((drawn + hidden))"
}

# love_run SIDE ALPHA TINT N: "ms sprites calls renderer" of one run of the
# LOVE twin in a window of the script's X server; its renderer must be llvmpipe.
love_run() {
  local out status=0
  out=$(KITE_BENCH_SPRITES=$4 KITE_BENCH_TEXTURE=$1 KITE_BENCH_ALPHA=$2 KITE_BENCH_TINT=$3 \
          KITE_BENCH_FRAMES=$frames taskset -c "$cpus" love "$peer" 2>&1) || status=$?
  local stats renderer
  stats=$(sed -n 's/^love-sprites: stats: //p' <<<"$out")
  renderer=$(sed -n 's/^love-sprites: renderer //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] ||
     ! grep -q "love-sprites: $4 sprites at 960x640, ${1}x$1 texture" <<<"$out" ||
     ! grep -q "love-sprites: texels at alpha $2, " <<<"$out"; then
    fail "LOVE, $4 sprites, ${1}x$1, alpha $2, tint $3, failed (exit $status)" "$out"
  fi
  if ! grep -q llvmpipe <<<"$renderer"; then
    fail "LOVE does not render with llvmpipe: $renderer" "$out"
  fi
  echo "$(sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, sprites ([0-9]+), draw calls ([0-9]+)$/\1 \2 \3/' <<<"$stats") $renderer"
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

# The rows: name, texture side, texel alpha, tint, sprites, kind, actions.
# Kinds: one (one sprite), fill (translucent or tinted 32 x 32), cpu (2 x 2),
# opaque (opaque 32 x 32).
rows=(
  "one-sprite 32 1 0 1 one -"
  "1k-transl-tinted 32 0.5 1 1000 fill -"
  "10k-2x2 2 1 0 10000 cpu a"
  "50k-2x2 2 1 0 50000 cpu a"
  "10k-32-opaque 32 1 0 10000 opaque a"
  "10k-32-alpha0.5 32 0.5 0 10000 fill -"
  "10k-32-tinted 32 1 1 10000 fill -"
  "50k-32-alpha0.5 32 0.5 0 50000 fill -"
  "50k-32-opaque 32 1 0 50000 opaque a"
)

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
for row in "${rows[@]}"; do
  read -r name side alpha tint n kind actions <<<"$row"
  [[ -z "$only" || "$name" =~ $only ]] || continue
  for run in $(seq "$runs"); do
    love_ms="" win_ms="" head_ms="" floor_ms="" act_ms="" win_top="" head_top=""
    for _ in $(seq "$tries"); do
      love_out=$(love_run "$side" "$alpha" "$tint" "$n") || exit 1
      win_out=$(kite "$side" "$alpha" "$tint" "$n" lua --window) || exit 1
      head_out=$(kite "$side" "$alpha" "$tint" "$n" lua --headless) || exit 1
      floor_out=$(floor_run "$side" "$alpha" "$tint" "$n") || exit 1
      read -r love_try love_sprites love_calls love_renderer <<<"$love_out"
      read -r win_try win_verts <<<"$win_out"
      read -r head_try head_verts <<<"$head_out"
      if ((love_sprites != n)) || ! quads "$win_verts" "$n" || ! quads "$head_verts" "$n"; then
        fail "sprites drawn differ: LOVE $love_sprites, Kite $win_verts and $head_verts vertices, asked $n" ""
      fi
      if [[ "$actions" == a ]]; then
        act_out=$(kite "$side" "$alpha" "$tint" "$n" actions --headless) || exit 1
        read -r act_try act_verts <<<"$act_out"
        quads "$act_verts" "$n" || fail "sprites drawn differ: Kite actions $act_verts vertices, asked $n" ""
        act_ms=$(least "$act_ms" "$act_try")
      fi
      love_ms=$(least "$love_ms" "$love_try")
      win_ms=$(least "$win_ms" "$win_try")
      head_ms=$(least "$head_ms" "$head_try")
      floor_ms=$(least "$floor_ms" "$floor_out")
      win_top=$(most "$win_top" "$win_try")
      head_top=$(most "$head_top" "$head_try")
    done
    if [[ "$kind" == one && -z "$present" ]]; then
      present=$love_ms
      echo "compare.sh: LOVE renders with $love_renderer; its one-sprite frame, $present ms, is its present cost P" >&2
    fi
    win_love=$(ratio "$win_ms" "$love_ms")
    win_floor=$(ratio "$win_ms" "$floor_ms")
    head_p=$(ratio "$win_ms" "$(awk -v h="$head_ms" -v p="${present:-0}" 'BEGIN { print h + p }')")
    verdicts=""
    check head+P "$head_p" 1.1
    case "$kind" in
      one) check win/LOVE "$win_love" 1 ;;
      cpu) check win/LOVE "$win_love" 0.5 ;;
      opaque) check win/LOVE "$win_love" 0.67 ;;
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
    printf "$header" "$name" "$run" "$love_ms" "$win_ms" "$head_ms" "$floor_ms" "$win_love" \
           "$win_floor" "$head_p" "$act_r" "$spread" "$verdicts"
  done
done
# kite_map SIDE KIND MODE: "ms vertices" of one run of the tile-map scene.
map_scene="$root/bench/scenes/tilemap"
map_peer="$root/bench/peers/love-tilemap"
kite_map() {
  rm -rf "$work" && mkdir -p "$work"
  local out status=0 extra=()
  [[ -n "$4" ]] && extra=(--capture "$4")
  out=$(KITE_BENCH_MAP=$1 KITE_BENCH_MAP_KIND=$2 taskset -c "$cpus" \
          "$client" "$3" --resources "$map_scene" --writable "$work" \
          --frames "$frames" --fixed-dt 0.0166667 --stats "${extra[@]}" 2>&1) || status=$?
  local stats
  stats=$(sed -n 's/^tovarn: stats: //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] || grep -q "LUA ERROR" <<<"$out" ||
     ! grep -q "tilemap scene: ${1}x$1 $2 map at 960x640" <<<"$out"; then
    fail "Kite $3, ${1}x$1 $2 map, failed (exit $status)" "$out"
  fi
  sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, draw calls [0-9]+, vertices ([0-9]+), hidden [0-9]+$/\1 \2/' <<<"$stats"
}

# love_map SIDE [CAPTURE]: "ms tiles calls" of one run of the LOVE twin.
love_map() {
  local out status=0
  out=$(KITE_BENCH_MAP=$1 KITE_BENCH_FRAMES=$frames KITE_BENCH_CAPTURE=${2:-} taskset -c "$cpus" \
          love "$map_peer" 2>&1) || status=$?
  local stats
  stats=$(sed -n 's/^love-tilemap: stats: //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] || ! grep -q "love-tilemap: ${1}x$1 map at 960x640" <<<"$out" ||
     ! grep -q "love-tilemap: renderer .*llvmpipe" <<<"$out"; then
    fail "LOVE, ${1}x$1 map, failed or not on llvmpipe (exit $status)" "$out"
  fi
  sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, tiles ([0-9]+), draw calls ([0-9]+)$/\1 \2 \3/' <<<"$stats"
}

# The map rows: name, side, kind.
map_rows=(
  "classic-256 256 classic"
  "classic-1024 1024 classic"
  "fast-256 256 fast"
)
# P when the one-sprite row did not run: LOVE's fastest one-sprite frame.
map_names=$(printf '%s\n' "${map_rows[@]}" | cut -d' ' -f1)
if [[ -z "$present" ]] && grep -Eq -- "${only:-.}" <<<"$map_names"; then
  for _ in $(seq "$tries"); do
    love_out=$(love_run 32 1 0 1) || exit 1
    read -r love_try _ <<<"$love_out"
    present=$(least "$present" "$love_try")
  done
  echo "compare.sh: LOVE's one-sprite frame, $present ms, is its present cost P" >&2
fi
for row in "${map_rows[@]}"; do
  read -r name side kind <<<"$row"
  [[ -z "$only" || "$name" =~ $only ]] || continue
  for run in $(seq "$runs"); do
    love_ms="" win_ms="" head_ms="" win_top="" head_top=""
    for try in $(seq "$tries"); do
      shot_love="" shot_kite=""
      if [[ -n "$capture" && "$try" == 1 ]]; then
        mkdir -p "$capture/$name-kite"
        shot_love="$capture/$name-love.png" shot_kite="$capture/$name-kite"
      fi
      love_out=$(love_map "$side" "$shot_love") || exit 1
      win_out=$(kite_map "$side" "$kind" --window "$shot_kite") || exit 1
      head_out=$(kite_map "$side" "$kind" --headless "") || exit 1
      read -r love_try love_tiles love_calls <<<"$love_out"
      read -r win_try win_verts <<<"$win_out"
      read -r head_try head_verts <<<"$head_out"
      [[ -n "$shot_kite" ]] && mv "$shot_kite/last-frame.png" "$capture/$name-kite.png" && rmdir "$shot_kite"
      for verts in "$win_verts" "$head_verts"; do
        if ((verts < 6 * love_tiles || verts > 12 * love_tiles)); then
          fail "tiles drawn differ: LOVE $love_tiles, Kite $verts vertices (6 a tile)" ""
        fi
      done
      love_ms=$(least "$love_ms" "$love_try")
      win_ms=$(least "$win_ms" "$win_try")
      head_ms=$(least "$head_ms" "$head_try")
      win_top=$(most "$win_top" "$win_try")
      head_top=$(most "$head_top" "$head_try")
    done
    win_love=$(ratio "$win_ms" "$love_ms")
    head_p=$(ratio "$win_ms" "$(awk -v h="$head_ms" -v p="${present:-0}" 'BEGIN { print h + p }')")
    verdicts=""
    check head+P "$head_p" 1.1
    check win/LOVE "$win_love" 0.5
    spread="$(ratio "$win_top" "$win_ms")/$(ratio "$head_top" "$head_ms")"
    printf "$header" "$name" "$run" "$love_ms" "$win_ms" "$head_ms" - "$win_love" - "$head_p" - "$spread" "$verdicts"
  done
done
# The labels scene (bench/scenes/labels: 500 TrueType labels of 12
# characters, each set anew every frame) against its twin (bench/peers/
# love-labels: love.graphics.print of the same texts): win/LOVE at most 0.5,
# head+P at most 1.1.
labels_scene="$root/bench/scenes/labels"
labels_peer="$root/bench/peers/love-labels"
# kite_labels N MODE [CAPTURE]: ms of one run of the labels scene.
kite_labels() {
  rm -rf "$work" && mkdir -p "$work"
  local out status=0 extra=()
  [[ -n "${3:-}" ]] && extra=(--capture "$3")
  out=$(KITE_BENCH_LABELS=$1 taskset -c "$cpus" "$client" "$2" --resources "$labels_scene" --writable "$work" \
          --frames "$frames" --fixed-dt 0.0166667 --stats "${extra[@]}" 2>&1) || status=$?
  local stats
  stats=$(sed -n 's/^tovarn: stats: //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] || grep -q "LUA ERROR" <<<"$out" ||
     ! grep -q "labels scene: $1 labels at 960x640" <<<"$out"; then
    fail "Kite $2, $1 labels, failed (exit $status)" "$out"
  fi
  sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, .*$/\1/' <<<"$stats"
}
# love_labels N [CAPTURE]: ms of one run of the LOVE twin.
love_labels() {
  local out status=0
  out=$(KITE_BENCH_LABELS=$1 KITE_BENCH_FRAMES=$frames KITE_BENCH_CAPTURE=${2:-} taskset -c "$cpus" \
          love "$labels_peer" 2>&1) || status=$?
  local stats
  stats=$(sed -n 's/^love-labels: stats: //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] || ! grep -q "love-labels: $1 labels at 960x640" <<<"$out" ||
     ! grep -q "love-labels: renderer .*llvmpipe" <<<"$out"; then
    fail "LOVE, $1 labels, failed or not on llvmpipe (exit $status)" "$out"
  fi
  sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, .*$/\1/' <<<"$stats"
}
name=labels-500
if [[ -z "$only" || "$name" =~ $only ]]; then
  if [[ -z "$present" ]]; then
    for _ in $(seq "$tries"); do
      love_out=$(love_run 32 1 0 1) || exit 1
      read -r love_try _ <<<"$love_out"
      present=$(least "$present" "$love_try")
    done
  fi
  for run in $(seq "$runs"); do
    love_ms="" win_ms="" head_ms="" win_top="" head_top=""
    for try in $(seq "$tries"); do
      shot_love="" shot_kite=""
      if [[ -n "$capture" && "$try" == 1 ]]; then
        mkdir -p "$capture/$name-kite"
        shot_love="$capture/$name-love.png" shot_kite="$capture/$name-kite"
      fi
      love_try=$(love_labels 500 "$shot_love") || exit 1
      win_try=$(kite_labels 500 --window "$shot_kite") || exit 1
      head_try=$(kite_labels 500 --headless) || exit 1
      [[ -n "$shot_kite" ]] && mv "$shot_kite/last-frame.png" "$capture/$name-kite.png" && rmdir "$shot_kite"
      love_ms=$(least "$love_ms" "$love_try")
      win_ms=$(least "$win_ms" "$win_try")
      head_ms=$(least "$head_ms" "$head_try")
      win_top=$(most "$win_top" "$win_try")
      head_top=$(most "$head_top" "$head_try")
    done
    win_love=$(ratio "$win_ms" "$love_ms")
    head_p=$(ratio "$win_ms" "$(awk -v h="$head_ms" -v p="${present:-0}" 'BEGIN { print h + p }')")
    verdicts=""
    check head+P "$head_p" 1.1
    check win/LOVE "$win_love" 0.5
    spread="$(ratio "$win_top" "$win_ms")/$(ratio "$head_top" "$head_ms")"
    printf "$header" "$name" "$run" "$love_ms" "$win_ms" "$head_ms" - "$win_love" - "$head_p" - "$spread" "$verdicts"
  done
fi
echo "compare.sh: $met of $total ratios at or under their targets"

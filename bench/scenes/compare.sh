#!/usr/bin/env bash
# The sprites scene in Kite against its twin in LOVE (bench/peers/love-sprites),
# both on Mesa's llvmpipe and on the same CPUs: 32 x 32 and 2 x 2 textures at
# 10,000 and 50,000 sprites, each run twice. Per row it prints both engines'
# milliseconds per frame (mean after the first frame) and Kite over LOVE
# against the target, for Lua-driven sprites in both (target 0.67) and for
# Kite's action-driven variant against LOVE's Lua-driven figure (target 0.4).
# Installs love and xvfb when missing and builds the release client.
#   compare.sh [FRAMES]   frames per run, default 120
# KITE_COMPARE_CPUS picks the CPU set (taskset list, default the last four).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-120}
if ! [[ "$frames" =~ ^[1-9][0-9]*$ ]] || ((frames < 2)); then
  echo "usage: compare.sh [FRAMES]   (FRAMES at least 2)" >&2
  exit 2
fi

"$root/scripts/deps.sh" love xvfb
"$root/scripts/build.sh" release >/dev/null
client="$root/build/release/game/tovarn"
scene="$root/bench/scenes/sprites"
peer="$root/bench/peers/love-sprites"
work="$root/build/release/bench-compare"

ncpu=$(nproc --all)
cpus=${KITE_COMPARE_CPUS:-$((ncpu > 4 ? ncpu - 4 : 0))-$((ncpu - 1))}
# llvmpipe's rasteriser threads: one per CPU of the set, in both engines.
threads=$(taskset -c "$cpus" nproc)
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=$threads

fail() {
  echo "$2" >&2
  echo "compare.sh: $1" >&2
  exit 1
}

# kite SIDE N DRIVE: "ms vertices" of one run of the Kite scene, the
# vertices of quads that later opaque ones hide counted in.
kite() {
  rm -rf "$work" && mkdir -p "$work"
  local out status=0
  out=$(KITE_BENCH_SPRITES=$2 KITE_BENCH_TEXTURE=$1 KITE_BENCH_DRIVE=$3 taskset -c "$cpus" \
          "$client" --headless --resources "$scene" --writable "$work" \
          --frames "$frames" --fixed-dt 0.0166667 --stats 2>&1) || status=$?
  local stats
  stats=$(sed -n 's/^tovarn: stats: //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] || grep -q "LUA ERROR" <<<"$out" ||
     ! grep -q "sprites scene: $2 sprites" <<<"$out" ||
     ! grep -q "sprites scene: ${1}x$1 texture, driven by $3" <<<"$out"; then
    fail "Kite, $2 sprites, ${1}x$1, $3-driven, failed (exit $status)" "$out"
  fi
  local ms drawn hidden
  read -r ms drawn hidden < <(sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, draw calls [0-9]+, vertices ([0-9]+), hidden ([0-9]+)$/\1 \2 \3/' <<<"$stats")
  echo "$ms $((drawn + hidden))"
}

# love SIDE N: "ms sprites calls renderer" of one run of the LOVE twin; its
# renderer must be llvmpipe.
love_run() {
  local out status=0
  out=$(KITE_BENCH_SPRITES=$2 KITE_BENCH_TEXTURE=$1 KITE_BENCH_FRAMES=$frames taskset -c "$cpus" \
          xvfb-run -a -s "-screen 0 960x640x24" love "$peer" 2>&1) || status=$?
  local stats renderer
  stats=$(sed -n 's/^love-sprites: stats: //p' <<<"$out")
  renderer=$(sed -n 's/^love-sprites: renderer //p' <<<"$out")
  if [[ $status -ne 0 || -z "$stats" ]] || ! grep -q "love-sprites: $2 sprites at 960x640, ${1}x$1 texture" <<<"$out"; then
    fail "LOVE, $2 sprites, ${1}x$1, failed (exit $status)" "$out"
  fi
  if ! grep -q llvmpipe <<<"$renderer"; then
    fail "LOVE does not render with llvmpipe: $renderer" "$out"
  fi
  echo "$(sed -E 's/^frames [0-9]+, ([0-9.]+) ms\/frame, sprites ([0-9]+), draw calls ([0-9]+)$/\1 \2 \3/' <<<"$stats") $renderer"
}

ratio() { awk -v x="$1" -v y="$2" 'BEGIN { printf "%.2f", (y > 0 ? x / y : 0) }'; }
quads() { (($1 == 4 * $2 || $1 == 6 * $2)); }
within() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; }

echo "compare.sh: CPUs $cpus ($threads llvmpipe threads), $frames frames per run, fixed step 1/60 s"
header='%-7s %7s %3s %9s %9s %6s %6s %4s %9s %6s %6s %4s\n'
met=0 total=0
for side in 32 2; do
  for n in 10000 50000; do
    for run in 1 2; do
      love_out=$(love_run "$side" "$n") || exit 1
      lua_out=$(kite "$side" "$n" lua) || exit 1
      act_out=$(kite "$side" "$n" actions) || exit 1
      read -r love_ms love_sprites love_calls love_renderer <<<"$love_out"
      read -r lua_ms lua_verts <<<"$lua_out"
      read -r act_ms act_verts <<<"$act_out"
      # Kite counts 4 vertices a quad, or 6 when it counts indices; LOVE one draw a sprite.
      if ((love_sprites != n)) || ! quads "$lua_verts" "$n" || ! quads "$act_verts" "$n"; then
        fail "sprites drawn differ: LOVE $love_sprites, Kite $lua_verts and $act_verts vertices, asked $n" ""
      fi
      lua_r=$(ratio "$lua_ms" "$love_ms")
      act_r=$(ratio "$act_ms" "$love_ms")
      lua_ok=over act_ok=over
      within "$lua_r" 0.67 && { lua_ok=ok; met=$((met + 1)); }
      within "$act_r" 0.4 && { act_ok=ok; met=$((met + 1)); }
      total=$((total + 2))
      if ((run == 1 && n == 10000 && side == 32)); then
        echo "compare.sh: LOVE renders with $love_renderer; $love_calls draw calls for $n sprites"
        printf "$header" texture sprites run "LOVE ms" "Kite ms" ratio target "" "actions" ratio target ""
      fi
      printf "$header" "${side}x$side" "$n" "$run" "$love_ms" "$lua_ms" "$lua_r" "0.67" "$lua_ok" \
             "$act_ms" "$act_r" "0.4" "$act_ok"
    done
  done
done
echo "compare.sh: $met of $total ratios at or under their targets"

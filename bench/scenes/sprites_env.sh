# Sourced by compare.sh and threads.sh: what both run the sprites scene
# with. sprites_prepare PACKAGE... installs the packages, builds the release
# client and the floors, and sets client, scene, floor, glyph_floor, tile_floor, cpus (the CPU
# set, KITE_COMPARE_CPUS or the last four CPUs) and threads (llvmpipe's
# rasteriser threads, one per CPU of the set, exported for every program).
# sprites_xvfb FILE... starts one Xvfb server, sets DISPLAY, and at exit
# stops it and removes the files.
sprites_prepare() {
  "$root/scripts/deps.sh" "$@"
  "$root/scripts/build.sh" release >/dev/null
  client="$root/build/release/game/tovarn"
  scene="$root/bench/scenes/sprites"
  floor="$root/build/release/bench/sprite_floor"
  glyph_floor="$root/build/release/bench/glyph_floor"
  tile_floor="$root/build/release/bench/tile_floor"
  mkdir -p "$(dirname "$floor")"
  local header="$root/bench/floor/floor.h"
  if [[ ! -x "$floor" || "$root/bench/floor/sprite_floor.c" -nt "$floor" || "$header" -nt "$floor" ]]; then
    cc -O2 -o "$floor" "$root/bench/floor/sprite_floor.c" -lEGL -lGLESv2 -lpng -lm
  fi
  if [[ ! -x "$glyph_floor" || "$root/bench/floor/glyph_floor.c" -nt "$glyph_floor" || "$header" -nt "$glyph_floor" ]]; then
    cc -O2 -o "$glyph_floor" "$root/bench/floor/glyph_floor.c" -lEGL -lGLESv2 -lm
  fi
  if [[ ! -x "$tile_floor" || "$root/bench/floor/tile_floor.c" -nt "$tile_floor" ]]; then
    cc -O2 -o "$tile_floor" "$root/bench/floor/tile_floor.c" -lEGL -lGLESv2
  fi
  local ncpu
  ncpu=$(nproc --all)
  cpus=${KITE_COMPARE_CPUS:-$((ncpu > 4 ? ncpu - 4 : 0))-$((ncpu - 1))}
  threads=$(taskset -c "$cpus" nproc)
  export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=$threads
}

sprites_xvfb() {
  local displayfile
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 960x640x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
  xvfb=$!
  sprites_cleanup=("$displayfile" "$@")
  trap 'kill "$xvfb" 2>/dev/null || true; rm -f "${sprites_cleanup[@]}"' EXIT
  for _ in $(seq 100); do [[ -s "$displayfile" ]] && break; sleep 0.1; done
  if [[ ! -s "$displayfile" ]]; then
    echo "$(basename "$0"): Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(tr -d '\n' <"$displayfile")"
}

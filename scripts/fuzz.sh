#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for
# SECONDS (default 60) over its seed corpus: fuzz.sh [SECONDS]
# New inputs go to build/fuzz/corpus/<name>, crashes to build/fuzz/crashes/.
# Then the script-level randomised tests (tests/lua/chaos.lua and
# chaos_input.lua, test configuration) run on random seeds for SECONDS each; a
# failing seed's log stays in build/test/<name>-fuzz/<seed>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir="$root/build/fuzz"

names=()
for corpus in "$root"/tests/fuzz/corpus/*/; do
  names+=("$(basename "$corpus")")
done
"$root/scripts/build.sh" fuzz "${names[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:use_tls=0
export UBSAN_OPTIONS=print_stacktrace=1
mkdir -p "$dir/crashes"
failed=()
for name in "${names[@]}"; do
  mkdir -p "$dir/corpus/$name"
  echo "== fuzz_$name for ${seconds}s"
  if "$dir/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$dir/crashes/$name-" "$dir/corpus/$name" "$root/tests/fuzz/corpus/$name" \
       > "$dir/fuzz_$name.log" 2>&1; then
    echo "   ok: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz_$name.log" || true)"
  else
    echo "   FAILED (log: $dir/fuzz_$name.log)"
    grep -m3 -E 'ERROR|runtime error|Test unit written' "$dir/fuzz_$name.log" | sed 's/^/   /' || true
    failed+=("$name")
  fi
done

"$root/scripts/build.sh" test tovarn lua_frame_probe
test_dir="$root/build/test"
# Runs a script-level randomised test (tests/lua/NAME.lua through RUNNER) on
# random seeds for SECONDS; a failing seed's log stays in
# build/test/NAME-fuzz/<seed>.log.
random_seeds() {  # NAME RUNNER
  local name=$1 runner=$2
  local seeds_dir="$test_dir/$name-fuzz"
  local work="$seeds_dir/work" end=$((SECONDS + seconds)) runs=0 seed
  mkdir -p "$seeds_dir"
  echo "== lua $name for ${seconds}s"
  while ((SECONDS < end)); do
    seed=$((RANDOM * 32768 + RANDOM + 100))
    runs=$((runs + 1))
    if KITE_CHAOS_SEED=$seed XDG_DATA_HOME="$work/xdg" \
       ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
       timeout 300 cmake -DCLIENT="$test_dir/game/tovarn" -DPROBE="$test_dir/tests/lua/lua_frame_probe" \
         -DSCRIPT="$root/tests/lua/$name.lua" -DLIBDIR="$root/tests/lua" -DRESOURCES="$root/game" \
         -DWORK="$work" -P "$root/tests/lua/$runner" > "$seeds_dir/last.log" 2>&1; then
      :
    else
      # timeout ends cmake only: a client that hung with it is ended here.
      pkill -KILL -f -- "--writable $work/" || true
      mv "$seeds_dir/last.log" "$seeds_dir/$seed.log"
      echo "   FAILED: seed $seed (log: $seeds_dir/$seed.log)"
      failed+=("$name seed $seed")
    fi
  done
  echo "   $runs $name seeds"
  total_runs=$((total_runs + runs))
}
total_runs=0
# Hostile calls into every class table; random scenes under random input
# whose handlers change the tree.
random_seeds chaos RunLuaTest.cmake
random_seeds chaos_input ChaosInputTest.cmake

if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all ${#names[@]} targets ran ${seconds}s each without a crash, and $total_runs random seeds ran clean"

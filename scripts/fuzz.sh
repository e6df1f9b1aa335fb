#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for
# SECONDS (default 60) over its seed corpus: fuzz.sh [SECONDS]
# New inputs go to build/fuzz/corpus/<name>, crashes to build/fuzz/crashes/.
# Then the script-level chaos test (tests/lua/chaos.lua, test configuration)
# runs on random seeds for SECONDS; a failing seed's log stays in
# build/test/chaos-fuzz/<seed>.log.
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
chaos_dir="$test_dir/chaos-fuzz"
mkdir -p "$chaos_dir"
echo "== lua chaos for ${seconds}s"
end=$((SECONDS + seconds))
runs=0
while ((SECONDS < end)); do
  seed=$((RANDOM * 32768 + RANDOM + 5))
  work="$chaos_dir/work"
  runs=$((runs + 1))
  if KITE_CHAOS_SEED=$seed XDG_DATA_HOME="$work/writable/xdg" \
     ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
     timeout 300 cmake -DCLIENT="$test_dir/game/tovarn" -DPROBE="$test_dir/tests/lua/lua_frame_probe" \
       -DSCRIPT="$root/tests/lua/chaos.lua" -DLIBDIR="$root/tests/lua" -DRESOURCES="$root/game" \
       -DWORK="$work" -P "$root/tests/lua/RunLuaTest.cmake" > "$chaos_dir/last.log" 2>&1; then
    :
  else
    # timeout ends cmake only: a client that hung with it is ended here.
    pkill -KILL -f -- "--writable $work/writable" || true
    mv "$chaos_dir/last.log" "$chaos_dir/$seed.log"
    echo "   FAILED: seed $seed (log: $chaos_dir/$seed.log)"
    failed+=("chaos seed $seed")
  fi
done
echo "   $runs chaos seeds"

if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all ${#names[@]} targets ran ${seconds}s each without a crash, and $runs chaos seeds ran clean"

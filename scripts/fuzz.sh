#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for
# SECONDS (default 60) over its seed corpus: fuzz.sh [SECONDS]
# New inputs go to build/fuzz/corpus/<name>, crashes to build/fuzz/crashes/.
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
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all ${#names[@]} targets ran ${seconds}s each without a crash"

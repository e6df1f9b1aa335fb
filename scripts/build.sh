#!/usr/bin/env bash
# Configures and builds one configuration: build.sh test|tsan|release|fuzz [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-test}
shift || true
jobs=${KITE_JOBS:-$(nproc)}

export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

# The sanitized configurations build with clang: it compiles this tree in
# about 0.6 of GCC's time (unoptimised test code about half) and writes
# objects a third the size, which the many sanitized links read.
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
case "$kind" in
  test)    dir="$root/build/test"
           args=(-DCMAKE_BUILD_TYPE=Debug -DKITE_SANITIZE=ON "${clang[@]}"
                 "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1") ;;
  tsan)    dir="$root/build/tsan"
           args=(-DCMAKE_BUILD_TYPE=Debug -DKITE_SANITIZE=thread -DKITE_BUILD_BENCH=OFF "${clang[@]}"
                 "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1") ;;
  release) dir="$root/build/release"
           args=(-DCMAKE_BUILD_TYPE=Release -DKITE_SANITIZE=OFF
                 -DKITE_BUILD_TESTS=OFF -DKITE_BUILD_BENCH=OFF) ;;
  fuzz)    dir="$root/build/fuzz"
           args=(-DCMAKE_BUILD_TYPE=Debug -DKITE_SANITIZE=ON -DKITE_FUZZ=ON -DKITE_BUILD_BENCH=OFF
                 "${clang[@]}" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1") ;;
  *) echo "usage: build.sh test|tsan|release|fuzz [TARGET...]" >&2; exit 2 ;;
esac

# A folder configured for another compiler is configured afresh.
want=gcc
[[ " ${args[*]} " == *" -DCMAKE_CXX_COMPILER=clang++ "* ]] && want=clang
if [[ -f "$dir/CMakeCache.txt" ]]; then
  have=gcc
  grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' "$dir/CMakeCache.txt" && have=clang
  if [[ $have != "$want" ]]; then
    echo "build.sh: $dir was configured for $have; configuring it for $want"
    rm -rf "$dir"
  fi
fi
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}"
fi
targets=()
if (($#)); then targets=(--target "$@"); fi
cmake --build "$dir" -j "$jobs" "${targets[@]}"

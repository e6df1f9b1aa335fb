#!/usr/bin/env bash
# Installs what is missing, builds the test configuration and runs every test;
# then builds the thread-sanitizer configuration and runs its thread tests.
# Arguments go to both ctest runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KITE_JOBS:-$(nproc)}
"$root/scripts/deps.sh"
"$root/scripts/build.sh" test
(cd "$root/build/test" && ctest --output-on-failure -j "$jobs" "$@")
"$root/scripts/build.sh" tsan
(cd "$root/build/tsan" && ctest --output-on-failure -j "$jobs" "$@")

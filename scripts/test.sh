#!/usr/bin/env bash
# Installs what is missing, builds the test configuration and runs every test;
# then builds the release client (as scripts/run.sh does) and runs the
# client-level Lua tests against it; then builds the thread-sanitizer
# configuration and runs its thread tests. Arguments go to every ctest run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KITE_JOBS:-$(nproc)}
"$root/scripts/deps.sh"
"$root/scripts/build.sh" test
(cd "$root/build/test" && ctest --output-on-failure -j "$jobs" "$@")
"$root/scripts/build.sh" release tovarn
(cd "$root/build/test" && KITE_LUA_CLIENT="$root/build/release/game/tovarn" \
  ctest --output-on-failure -j "$jobs" -R '^lua\.' "$@")
"$root/scripts/build.sh" tsan
(cd "$root/build/tsan" && ctest --output-on-failure -j "$jobs" "$@")

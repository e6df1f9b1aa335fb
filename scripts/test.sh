#!/usr/bin/env bash
# Installs what is missing, builds the test configuration and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" test
cd "$root/build/test"
ctest --output-on-failure -j "${KITE_JOBS:-$(nproc)}" "$@"

#!/usr/bin/env bash
# Main job: installs what is missing, builds the client and runs the shipped
# entry script (headless unless --window is given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release
client="$root/build/release/tovarn"
if [[ ! -x "$client" ]]; then
  echo "run: the client is not built yet; only the engine libraries and tests exist so far."
  exit 0
fi
exec "$client" --resources "$root/game" "$@"

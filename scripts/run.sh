#!/usr/bin/env bash
# Main job: installs what is missing, builds the release client and runs the
# shipped game headless for about three seconds (90 fixed steps of 1/30 s),
# writing the last frame as a PNG. Options given here go to the client after
# these defaults, so they win (for example --frames 300 or --capture DIR).
# With --window the game plays in a window on $DISPLAY, in real time, until
# the window is closed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release
client="$root/build/release/game/tovarn"
if [[ ! -x "$client" ]]; then
  echo "run.sh: no client at $client; the build did not make it" >&2
  exit 1
fi
capture="$root/build/run"
mkdir -p "$capture"
rm -f "$capture/last-frame.png"
defaults=(--headless --frames 90 --fixed-dt 0.0333)
for arg in "$@"; do
  if [[ "$arg" == "--window" ]]; then defaults=(); fi
done
status=0
"$client" "${defaults[@]}" --capture "$capture" --resources "$root/game" "$@" || status=$?
if [[ -f "$capture/last-frame.png" ]]; then
  echo "run.sh: last frame written to $capture/last-frame.png"
fi
exit "$status"

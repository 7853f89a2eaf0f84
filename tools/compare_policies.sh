#!/bin/sh
# Plays the built-in player's two upgrade policies from fresh saves at the same time, headless,
# and writes their balance report side by side: OUT/report.html, and the islands' table on
# standard output.
#
#   tools/compare_policies.sh [SECONDS] [OUT]
#
# SECONDS of game time per run (default 2700, about a minute each on an optimised build), OUT
# the folder for both runs and the report (default /tmp/pebblecove-policies). GAME names the
# game executable (default build/release/pebblecove of this checkout).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-2700}
out=${2:-/tmp/pebblecove-policies}
game=${GAME:-$root/build/release/pebblecove}
if [ ! -x "$game" ]; then
  echo "compare_policies: no game at $game (cmake --preset release && cmake --build --preset release --target pebblecove)" >&2
  exit 2
fi
policies="never when-it-pays"
pids=""
for policy in $policies; do
  # A fresh save for each run: nothing carried over from an earlier comparison.
  rm -rf "$out/$policy"
  mkdir -p "$out/$policy"
  "$game" --headless --autoplay --autoplay-upgrades "$policy" --seconds "$seconds" \
    --save-dir "$out/$policy/save" --report "$out/$policy" >"$out/$policy/run.log" 2>&1 &
  pids="$pids $!"
done
failed=0
for pid in $pids; do
  wait "$pid" || failed=1
done
if [ "$failed" -ne 0 ]; then
  echo "compare_policies: a run failed; see $out/*/run.log" >&2
  exit 1
fi
exec /usr/bin/python3 "$root/tools/balance_report.py" \
  --compare never="$out/never" when-it-pays="$out/when-it-pays" --out "$out"

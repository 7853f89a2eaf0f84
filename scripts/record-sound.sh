#!/usr/bin/env bash
# Records the windowed game's sound through SDL's disk audio driver, the built-in player
# playing, once for each mix of the settings, and measures each take with sox: both, music
# alone (sound effects off), effects alone (music off) and neither (which must be silence).
# Needs a release build (cmake --preset release && cmake --build --preset release), Xvfb, sox
# and the sqlite3 command (apt-get install sox sqlite3).
# Usage: scripts/record-sound.sh [SECONDS (60)] [X DISPLAY NUMBER (99)] [OUT DIR]
set -euo pipefail

seconds=${1:-60}
display=${2:-99}
out=${3:-/tmp/pebblecove-sound}
root=$(cd "$(dirname "$0")/.." && pwd)
game=$root/build/release/pebblecove
for tool in sox sqlite3 Xvfb; do
  command -v "$tool" >/dev/null || { echo "record-sound: needs $tool" >&2; exit 1; }
done
[[ -x $game ]] || { echo "record-sound: no release build at $game" >&2; exit 1; }
mkdir -p "$out"

Xvfb ":$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
kill -0 "$xvfb" 2>/dev/null || { echo "record-sound: display :$display is taken; name another" >&2; exit 1; }

# take NAME EFFECTS MUSIC: one run from a new save whose settings are preset (1 on, 0 off).
take() {
  local name=$1 effects=$2 music=$3
  local save=$out/$name-save raw=$out/$name.raw
  rm -rf "$save" "$raw"
  mkdir -p "$save"
  sqlite3 "$save/Pebblecove.db" \
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);
     INSERT INTO kv VALUES ('SettingSoundEffects', 'bool', $effects), ('SettingMusic', 'bool', $music),
                           ('IsFirstEnterGame', 'bool', 1);"
  DISPLAY=":$display" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" \
    "$game" --autoplay --seconds "$seconds" --save-dir "$save" >"$out/$name.log" 2>&1
  # The mixer opens the device at 44.1 kHz, signed 16-bit, two channels, in machine order.
  sox -t raw -r 44100 -e signed -b 16 -c 2 -L "$raw" "$out/$name.wav"
  echo "== $name (effects $effects, music $music)"
  sox "$out/$name.wav" -n stats 2>&1 | grep -E '^(Pk lev dB|RMS lev dB|RMS Pk dB|Length s)'
}

take both 1 1
take music-only 0 1
take effects-only 1 0
take silent 0 0

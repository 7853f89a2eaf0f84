#!/usr/bin/env bash
# Writes the icon's PNG sizes from pebblecove.svg (rsvg-convert, Debian's librsvg2-bin). The
# PNGs are committed: building the game needs no SVG renderer. Run again after changing the SVG.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for size in 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --output "$here/pebblecove-$size.png" \
    "$here/pebblecove.svg"
done

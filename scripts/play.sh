#!/usr/bin/env bash
# Installs what playing needs (the play set of scripts/install-deps.sh), builds the optimised
# game alone (the play preset: no tests, no benchmarks) and starts it in a window. Flags go to
# the game: scripts/play.sh --help lists them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
cmake --preset play
cmake --build --preset play -j "$(nproc)"
exec build/play/pebblecove "$@"

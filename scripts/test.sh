#!/usr/bin/env bash
# Installs what is missing, builds the debug preset (and the optimised game, for the journey
# test of the built-in player) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset debug
cmake --build --preset debug -j "$(nproc)"
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target pebblecove
ctest --preset debug -j "$(nproc)"

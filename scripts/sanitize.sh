#!/usr/bin/env bash
# Builds the game and its tests with the address and undefined-behaviour sanitizers and runs
# the tests (all but those that need a GPU-like renderer or test the optimised build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset sanitize
cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"

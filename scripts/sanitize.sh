#!/usr/bin/env bash
# Builds the game, its tests and the fuzz targets with Debian's clang 14 and the address and
# undefined-behaviour sanitizers, and runs the tests (all but those that need a real renderer
# or test the optimised build); the fuzz targets replay their seeds and past crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test fuzz
cmake --preset sanitize
cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"

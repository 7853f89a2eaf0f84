#!/usr/bin/env bash
# Installs what is missing, builds the debug preset (and the optimised game, for the journey
# test of the built-in player) and runs every test, then builds the web page and plays it in a
# headless browser.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play test web
cmake --preset debug
cmake --build --preset debug -j "$(nproc)"
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target pebblecove
ctest --preset debug -j "$(nproc)"
# The web page: built with Emscripten (its libraries are cached outside the checkout, see
# scripts/web-deps.sh) and played in a headless Chromium.
scripts/web.sh --build-only
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/page_test.mjs

#!/usr/bin/env bash
# Installs what is missing, builds the Debian package (its optimised game is the one the long
# tests play: the journeys, the monkey, the soak, the crash run), builds the game and its tests
# with warnings as errors (the ci preset) and runs every test, the package's own among them,
# then builds the web page and plays it in a headless browser.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play test web
scripts/package.sh
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
ctest --preset ci -j "$(nproc)"
# The web page: built with Emscripten (its libraries are cached outside the checkout, see
# scripts/web-deps.sh) and played in a headless Chromium.
scripts/web.sh --build-only
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/page_test.mjs

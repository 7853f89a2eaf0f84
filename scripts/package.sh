#!/usr/bin/env bash
# Builds the Debian package of the game, build/package/pebblecove_VERSION_ARCH.deb: an
# optimised build of the game alone (no tests, no benchmarks, the program in /usr/games as
# Debian keeps games) and cpack. Install it with
#   sudo apt-get install ./build/package/pebblecove_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DPEBBLECOVE_TESTS=OFF \
  -DCMAKE_INSTALL_BINDIR=games \
  -DPEBBLECOVE_BENCH=OFF
cmake --build build/package -j "$(nproc)"
(cd build/package && cpack)
ls build/package/pebblecove_*.deb

#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Pebblecove need.
# Only what is missing is installed; as root directly, otherwise through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev
  libglm-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libgles-dev libegl-dev fonts-dejavu-core xvfb xauth
  # xprop: the test of the window's icon reads it from the window.
  x11-utils
  # Mesa's software renderer: the window and the offscreen tests draw without a GPU.
  libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  # Plots of the designer's balance report (tools/balance_report.py).
  python3-matplotlib
  # The tests' validators of the installed game's menu entry, software centre metadata and
  # man page.
  desktop-file-utils appstream groff-base
  # The sanitizer build and the fuzz targets (scripts/sanitize.sh, scripts/fuzz.sh): clang with
  # libFuzzer and the sanitizer runtimes.
  clang-14 libclang-rt-14-dev
  # Only bench/bus_bench: the signal libraries the message bus is measured against.
  libboost-dev libsigc++-3.0-dev
  # The web page (scripts/web.sh): Emscripten, and what builds its libraries from Debian's
  # source packages (dpkg-source unpacks them, tclsh writes SQLite's one-file source); the
  # browser test plays it in Chromium through Node.
  emscripten dpkg-dev tcl xz-utils chromium nodejs
  # The page's app icons, drawn from their SVG (cmake/WebPageApp.cmake).
  librsvg2-bin
  # The page's font, cut to the glyphs its labels use (cmake/WebPage.cmake).
  fonttools
)
# npm comes with some Node builds and is a package of its own with Debian's.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
else
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages of the sets named on the command line (all of them with no
# argument). Only what is missing is installed; as root directly, otherwise through sudo.
#
#   play  building and running the game (scripts/play.sh, scripts/package.sh)
#   test  the rest of the desktop tests and the benchmarks (scripts/test.sh)
#   web   the web page and its browser tests (scripts/web.sh)
#   fuzz  clang and its runtimes (scripts/sanitize.sh, scripts/fuzz.sh)
#
# test, web and fuzz build on play, which comes with any of them.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/install-deps.sh [--list | --dry-run] [SET...]

Installs the Debian 12 packages of each SET that are missing (all sets when none is named),
as root or through sudo.

Sets:
  play   build and run the game: compiler, CMake, Ninja, SDL2, SDL2_mixer, Bullet, SQLite,
         nlohmann-json, glm, stb, CLI11, GLES/EGL, Mesa's drivers, the font
  test   the desktop tests and benchmarks: GoogleTest, Google Benchmark, Xvfb, the
         validators, Python with matplotlib
  web    the web page and its browser test: Emscripten, Node and npm, Chromium
  fuzz   the sanitizer build and the fuzz targets: clang 14 with libFuzzer
test, web and fuzz build on play, which is installed with any of them.

Options:
  --list     print the packages of exactly the named sets, one a line, and install nothing
  --dry-run  print the packages the named sets install (play included), one a line, and
             install nothing
  --help     show this help
EOF
}

all_sets=(play test web fuzz)

# Each package belongs to the one set whose build or test looks for it.
set_packages() {
  case "$1" in
    play)
      # The compiler and the build: CMakeLists.txt finds every library below through CMake's
      # config files or pkg-config. dpkg-dev also gives cpack's dpkg-shlibdeps
      # (scripts/package.sh) and dpkg-source (scripts/web-deps.sh); cpack finds the
      # programs to ask dpkg-shlibdeps about with file.
      echo build-essential cmake ninja-build pkg-config dpkg-dev file
      echo libsdl2-dev libsdl2-mixer-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev
      echo libglm-dev libstb-dev libcli11-dev libgles-dev libegl-dev
      # Mesa's drivers: the window draws on any GPU, or without one (llvmpipe).
      echo libegl-mesa0 libgl1-mesa-dri libglx-mesa0
      # The labels' font (engine/render/FontAtlas.h).
      echo fonts-dejavu-core
      ;;
    test)
      # The suites and the benchmarks (the debug preset builds both). git: the test of the
      # source revision --version prints makes a checkout of its own.
      echo libgtest-dev libgmock-dev libbenchmark-dev git
      # Only bench/bus_bench: the signal libraries the message bus is measured against.
      echo libboost-dev libsigc++-3.0-dev
      # The windowed tests and the offscreen GL tests run under Xvfb; xprop reads the
      # window's icon (tests/tools/window_icon_test.py).
      echo xvfb xauth x11-utils
      # The tests' tools (journey, resume, soak, crash, monkey, content check) and the plots
      # of the balance report (tools/balance_report.py).
      echo python3 python3-matplotlib
      # The validators of the installed game's menu entry, software centre metadata and
      # man page.
      echo desktop-file-utils appstream groff-base
      # Debian's checks of the package (tests/tools/lintian_test.sh).
      echo lintian
      ;;
    web)
      # Emscripten, and what builds the page's libraries from Debian's source packages
      # (tclsh writes SQLite's one-file source, xz unpacks the sources); the page's app
      # icons are drawn from their SVG (cmake/WebPageApp.cmake). The browser tests play the
      # page in Chromium through Node, with playwright-core from npm.
      echo emscripten tcl xz-utils librsvg2-bin chromium nodejs
      # The page's font, cut to the glyphs its labels use (cmake/WebPage.cmake), and its
      # icons packed smaller (pngquant and zopflipng, cmake/WebPageIcons.cmake).
      echo fonttools pngquant zopfli
      echo npm
      ;;
    fuzz)
      # scripts/sanitize.sh and scripts/fuzz.sh: clang with libFuzzer and the sanitizer
      # runtimes.
      echo clang-14 libclang-rt-14-dev
      ;;
    *) return 1 ;;
  esac
}

mode=install
sets=()
for arg in "$@"; do
  case "$arg" in
    --help | -h) usage; exit 0 ;;
    --list) mode=list ;;
    --dry-run) mode=dry-run ;;
    -*) echo "install-deps.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
    *)
      if ! set_packages "$arg" >/dev/null; then
        echo "install-deps.sh: unknown set '$arg' (the sets are: ${all_sets[*]})" >&2
        exit 2
      fi
      # A set named twice is installed once.
      case " ${sets[*]-} " in *" $arg "*) ;; *) sets+=("$arg") ;; esac
      ;;
  esac
done
[ ${#sets[@]} -gt 0 ] || sets=("${all_sets[@]}")

# What to install: the named sets, and play under any of them.
wanted=("${sets[@]}")
if [ "$mode" != list ]; then
  case " ${wanted[*]} " in *" play "*) ;; *) wanted=(play "${wanted[@]}") ;; esac
fi

packages=()
for s in "${wanted[@]}"; do
  # shellcheck disable=SC2207  # package names hold no spaces
  packages+=($(set_packages "$s"))
done

if [ "$mode" != install ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  # npm comes with some Node builds and is a package of its own with Debian's.
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing (${sets[*]}): ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
else
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the game as a web page (build/web/page) and serves it:
#   scripts/web.sh                  build, then serve on this machine and the local network
#   scripts/web.sh --build-only     build only
#   scripts/web.sh --port 9000      serve on another port (default 8080)
#   scripts/web.sh --local          serve to this machine only (127.0.0.1)
# The libraries are built once into ${PEBBLECOVE_WEB_CACHE:-$HOME/.cache/pebblecove-web}
# (scripts/web-deps.sh), with the optimiser of the page's script from npm. The page is built for
# size (the web preset: -Oz, link-time optimisation, wasm-opt through emcc). Installs what is
# missing first, as scripts/test.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
port=8080
host=0.0.0.0
usage="usage: scripts/web.sh [--build-only] [--port PORT] [--local]"
# The flags are read before anything is installed or built: a typing mistake costs nothing.
while [ $# -gt 0 ]; do
  case "$1" in
    --help | -h)
      echo "$usage"
      echo "Builds the game as a web page (build/web/page) and serves it."
      echo "  --build-only  build only, serve nothing"
      echo "  --port PORT   serve on PORT, 1 to 65535 (default 8080)"
      echo "  --local       serve to this machine only (127.0.0.1; default: the local network too)"
      echo "  --help        show this and exit"
      exit 0 ;;
    --build-only) build_only=1 ;;
    --port | --port=*)
      if [ "$1" = --port ]; then
        if [ $# -lt 2 ] || [ "${2#-}" != "$2" ]; then
          echo "scripts/web.sh: --port needs a port number, such as --port 9000" >&2; exit 2
        fi
        port="$2"; shift
      else
        port="${1#--port=}"
      fi
      if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
        echo "scripts/web.sh: --port takes a port number from 1 to 65535, not \"$port\"" >&2; exit 2
      fi ;;
    --local) host=127.0.0.1 ;;
    --)
      shift
      [ $# -eq 0 ] || { echo "scripts/web.sh: takes no arguments, not \"$1\"; $usage" >&2; exit 2; }
      break ;;
    *) echo "scripts/web.sh: unknown flag \"$1\"; $usage" >&2; exit 2 ;;
  esac
  shift
done

scripts/install-deps.sh web
jobs="${PEBBLECOVE_WEB_JOBS:-$(nproc)}"
prefix="$(PEBBLECOVE_WEB_JOBS="$jobs" scripts/web-deps.sh | tail -n 1)"
cmake --preset web -DPEBBLECOVE_WEB_PREFIX="$prefix" >/dev/null
cmake --build --preset web -j "$jobs"
echo "web page: build/web/page (index.html, index.js, index.wasm, index.data; the app's manifest.webmanifest, sw.js and icons)"
[ "$build_only" -eq 1 ] && exit 0

if [ "$host" = 0.0.0.0 ]; then
  # A phone on the same network opens the machine's own address.
  for address in $(hostname -I 2>/dev/null); do
    case "$address" in
      *:*) ;;  # IPv6
      *) echo "on a phone on this network: http://$address:$port/" ;;
    esac
  done
fi
echo "on this machine: http://localhost:$port/ (Ctrl+C stops the server)"
exec node tests/web/serve.mjs build/web/page --host "$host" --port "$port"

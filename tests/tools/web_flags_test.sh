#!/usr/bin/env bash
# scripts/web.sh reads its flags before it installs or builds anything: --help is its usage and
# a success; a flag without its value, a bad port or an unknown flag is one line on standard
# error and status 2, with nothing on standard output.
#   web_flags_test.sh SOURCE_DIR
set -uo pipefail
script="$1/scripts/web.sh"
failures=0
# status | the one line's start (stdout for status 0, stderr otherwise) | flags
cases=(
  "0|usage: scripts/web.sh [--build-only] [--port PORT] [--local]|--help"
  "0|usage: scripts/web.sh [--build-only] [--port PORT] [--local]|--local -h"
  "2|scripts/web.sh: --port needs a port number, such as --port 9000|--port"
  "2|scripts/web.sh: --port needs a port number, such as --port 9000|--port --local"
  "2|scripts/web.sh: --port takes a port number from 1 to 65535, not \"0\"|--port 0"
  "2|scripts/web.sh: --port takes a port number from 1 to 65535, not \"65536\"|--port=65536"
  "2|scripts/web.sh: --port takes a port number from 1 to 65535, not \"80a\"|--build-only --port 80a"
  "2|scripts/web.sh: unknown flag \"--prot\"; usage: scripts/web.sh|--prot 9000"
  "2|scripts/web.sh: takes no arguments, not \"page\"; usage: scripts/web.sh|-- page"
)
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for case in "${cases[@]}"; do
  IFS='|' read -r want line flags <<<"$case"
  # shellcheck disable=SC2086  # the flags split as a shell splits them
  timeout 60 bash "$script" $flags >"$scratch/out" 2>"$scratch/err"
  status=$?
  if [ "$want" = 0 ]; then shown="$scratch/out" quiet="$scratch/err"; else shown="$scratch/err" quiet="$scratch/out"; fi
  first="$(head -n 1 "$shown")"
  problem=""
  [ "$status" = "$want" ] || problem="status $status, not $want"
  [ "${first#"$line"}" != "$first" ] || problem="$problem; first line \"$first\""
  [ "$want" = 0 ] || [ "$(wc -l <"$shown")" = 1 ] || problem="$problem; not one line"
  [ ! -s "$quiet" ] || problem="$problem; the other stream has \"$(head -c 200 "$quiet")\""
  if [ -n "$problem" ]; then
    echo "FAIL: scripts/web.sh $flags: ${problem#; }"
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] && echo "scripts/web.sh read all ${#cases[@]} command lines as it should"
[ "$failures" = 0 ]

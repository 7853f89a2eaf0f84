#!/usr/bin/env bash
# Runs a validator (desktop-file-validate, appstreamcli validate, groff -ww) and passes only when it
# succeeds and says nothing of the file: no error, warning, hint or pedantic note. The
# validators pass files with hints; a menu entry or a software centre listing should have none.
#   validate_clean.sh VALIDATOR [ARGS...] FILE
set -uo pipefail
output="$("$@" 2>&1)"
status=$?
printf '%s\n' "$output"
if [ $status -ne 0 ]; then
  echo "FAIL: $1 exited $status"
  exit 1
fi
# appstreamcli closes a clean run with its one success line; desktop-file-validate says nothing.
remarks="$(printf '%s\n' "$output" | grep -v -e '^$' -e '^✔ Validation was successful\.$')"
if [ -n "$remarks" ]; then
  echo "FAIL: $1 has remarks on the file"
  exit 1
fi

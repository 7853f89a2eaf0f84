#!/usr/bin/env bash
# lintian_test.sh GLOB required|optional: lintian on the newest Debian package matching GLOB
# finds no error and no warning. Without a package: a failure when it is required (the test
# command has just built it), a skip (77) otherwise.
set -uo pipefail
glob=$1
need=$2
package=$(ls -t $glob 2>/dev/null | head -n 1)
if [ -z "$package" ]; then
  echo "no package matches $glob (scripts/package.sh builds it)"
  [ "$need" = required ] && exit 1
  exit 77
fi
echo "lintian $package"
# Root is warned about, not refused; the CI machine runs as root.
out=$(lintian --allow-root --fail-on error,warning --tag-display-limit 0 "$package" 2>&1)
status=$?
out=$(grep -v 'running with root privileges is not recommended' <<<"$out")
if [ -n "$out" ]; then echo "$out"; fi
if [ "$status" -ne 0 ] || grep -qE '^[EW]: ' <<<"$out"; then
  echo "lintian has something to say about the package"
  exit 1
fi
echo "lintian finds nothing"

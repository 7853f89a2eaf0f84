#!/usr/bin/env bash
# Builds the fuzz targets of the sanitize preset (clang, libFuzzer, address and undefined-behaviour
# checks) and runs each for SECONDS (default 60), one after another, on a copy of its seed corpus
# and regression inputs. Fails when a target finds a crash, a leak, undefined behaviour, a timeout
# or runs out of memory, and says where the input that does it is.
#
#   scripts/fuzz.sh [SECONDS]
#   PEBBLECOVE_FUZZ_WORKERS=N   fuzz each target with N processes at once (libFuzzer's fork
#                               mode; default 1)
#   PEBBLECOVE_FUZZ_TARGETS="save script"   only these targets
# Each target counts the inputs it runs, in every process of its run; the counts are told per
# target at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi
workers=${PEBBLECOVE_FUZZ_WORKERS:-1}
targets=${PEBBLECOVE_FUZZ_TARGETS:-"template save script"}

scripts/install-deps.sh fuzz
cmake --preset sanitize
cmake --build --preset sanitize -j "$(nproc)" --target fuzz_template fuzz_save fuzz_script

# The largest input each target is given: the game's own files are far smaller.
max_len() {
  case "$1" in
    template) echo 65536 ;;
    save) echo 65536 ;;
    script) echo 16384 ;;
  esac
}

runs="$root/build/sanitize/fuzz-runs"
# The save target writes a database file per input: a memory-backed folder keeps it fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d /dev/shm/pebblecove-fuzz.XXXXXX)
else
  mkdir -p "$runs"
  scratch=$(mktemp -d "$runs/tmp.XXXXXX")
fi
trap 'rm -rf "$scratch"' EXIT

failed=()
totals=()
for target in $targets; do
  binary="$root/build/sanitize/fuzz/fuzz_$target"
  work="$runs/$target"
  # Never the checked-in corpus: the fuzzer adds to and trims the folder it is given.
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -r "$root/fuzz/corpus/$target/." "$work/corpus/"
  cp -r "$root/fuzz/regressions/$target/." "$work/corpus/"
  rm -f "$work/corpus/.gitkeep"

  options=(
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$target")"
    -dict="$root/fuzz/dict/$target.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1
  )
  if [ "$workers" -gt 1 ]; then
    options+=(-fork="$workers" -ignore_crashes=0)
  fi

  # Eight zero bytes: the count every process of the run adds its inputs to.
  counter="$work/runs.count"
  head -c 8 /dev/zero >"$counter"

  echo "== fuzz_$target: $seconds s (log: $work/fuzz.log)"
  status=0
  (cd "$work" && TMPDIR="$scratch" UBSAN_OPTIONS=print_stacktrace=1 \
    PEBBLECOVE_FUZZ_RUN_COUNTER="$counter" \
    "$binary" "${options[@]}" "$work/corpus" >"$work/fuzz.log" 2>&1) || status=$?
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/fuzz.log" || true
  inputs=$(od -An -t u8 -N 8 "$counter" | tr -d ' ')
  if [ "$workers" -gt 1 ]; then
    # Fork mode prints no final stats, only a "#N: cov: ..." line as each job ends; the jobs
    # still running when time is up are not in it.
    counted=$(grep -E '^#[0-9]+:' "$work/fuzz.log" | tail -n 1 | sed -E 's/^#([0-9]+):.*/\1/' || true)
    echo "fuzz_$target: $inputs inputs run in $workers processes (libFuzzer counted ${counted:-0} in its finished jobs)"
  else
    echo "fuzz_$target: $inputs inputs run"
  fi
  totals+=("$target $inputs")

  found=$(find "$work/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | sort)
  if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    failed+=("$target")
    echo "fuzz_$target FAILED (exit $status); the end of its log:"
    tail -n 40 "$work/fuzz.log"
    for input in $found; do
      echo "failing input: $input"
      echo "  replay: $binary $input"
    done
  fi
done

echo "inputs run per target in $seconds s:"
for total in "${totals[@]}"; do echo "  $total"; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}; add each input to fuzz/regressions/<target>/ once fixed"
  exit 1
fi
echo "fuzzing found nothing in: $targets"

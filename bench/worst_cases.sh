#!/usr/bin/env bash
# Time on the worst cases found so far, each against an ordinary input of the same size, with a
# generous bound on the ratio (speed is measured here, never in the tests):
# - the batch under a limit of its address space (ulimit -v), ten 10 000-atom files: every
#   thread sets up its search memory before the work, and a thread that cannot have it is not
#   started, so the limit costs threads, not a thousandfold slowdown (bound: 10 times the
#   unlimited run, plus a second);
#
#   bench/worst_cases.sh [BUILD_DIR]
#
# BUILD_DIR (default build) holds latticefiller-batch. Exit status 1 when a bound is exceeded.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
work=$(mktemp -d /tmp/latticefiller-worst-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# Seconds of wall time of a command, to the millisecond.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

# bound NAME MEASURED REFERENCE FACTOR PLUS: fails unless MEASURED <= REFERENCE * FACTOR + PLUS.
bound() {
  if awk -v m="$2" -v r="$3" -v f="$4" -v p="$5" 'BEGIN { exit !(m <= r * f + p) }'; then
    echo "$1: ${2} s against ${3} s: within ${4} times and ${5} s"
  else
    echo "$1: ${2} s against ${3} s: more than ${4} times and ${5} s" >&2
    failed=1
  fi
}

/usr/bin/python3 "$repo/bench/make_inputs.py" "$work" >/dev/null
mkdir "$work/large"
for i in 1 2 3 4 5 6 7 8 9 10; do cp "$work/p1_10000.cif" "$work/large/p$i.cif"; done
batch="$build/latticefiller-batch"
unlimited=$(seconds "$batch" -q --summary - "$work/large")
for limit in 400000 100000; do
  limited=$( (ulimit -v "$limit" && seconds "$batch" -q --summary - "$work/large"))
  bound "batch, ten 10000-atom files, ulimit -v $limit" "$limited" "$unlimited" 10 1
done

exit $failed

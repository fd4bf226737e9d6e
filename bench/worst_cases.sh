#!/usr/bin/env bash
# Time on the worst cases found so far, each against an ordinary input of the same size, with a
# generous bound on the ratio (speed is measured here, never in the tests):
# - the batch under a limit of its address space (ulimit -v), ten 10 000-atom files: every
#   thread sets up its search memory before the work, and a thread that cannot have it is not
#   started, so the limit costs threads, not a thousandfold slowdown (bound: 10 times the
#   unlimited run, plus a second);
# - the check and the normalizer on files of many data blocks (a structure, then empty blocks):
#   the reading is linear in the number of blocks, so four times the blocks takes about four
#   times as long (bound: 8 times, plus 0.2 s), and a 16 MiB file of 1.4 million blocks, the
#   largest the check reads, about 17 times the 80 000 blocks' time (bound: 40 times, plus 2 s);
# - the converter on the neighbour search's worst cells (lines_9504.cif, lines_far_9504.cif of
#   bench/make_inputs.py: dense lines of a regular grid) against 10 000 random atoms
#   (p1_10000.cif), the best of five runs each: about 6 and 7 times (bound: 15 times, plus 0.05 s).
#
#   bench/worst_cases.sh [BUILD_DIR]
#
# BUILD_DIR (default build) holds latticefiller, latticefiller-batch, latticefiller-check and
# latticefiller-normalize. Exit status 1 when a bound is exceeded.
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

# A structure followed by `count` empty blocks, or by as many as fit in 16 MiB ("max").
many_blocks() {
  /usr/bin/python3 - "$1" "$2" "$repo/examples/nacl.cif" <<'PY'
import sys
count, path, structure = sys.argv[1], sys.argv[2], open(sys.argv[3]).read()
with open(path, "w") as out:
    out.write(structure)
    size, i = len(structure), 0
    while (count == "max" and size < 16 * 1024 * 1024 - 32) or (count != "max" and i < int(count)):
        line = f"data_b{i}\n"
        out.write(line)
        size, i = size + len(line), i + 1
PY
}
for count in 80000 320000 max; do many_blocks "$count" "$work/blocks_$count.cif"; done
for program in latticefiller-check latticefiller-normalize; do
  small=$(seconds "$build/$program" "$work/blocks_80000.cif")
  four=$(seconds "$build/$program" "$work/blocks_320000.cif")
  largest=$(seconds "$build/$program" "$work/blocks_max.cif")
  bound "$program, 320 000 blocks against 80 000" "$four" "$small" 8 0.2
  bound "$program, 16 MiB of blocks against 80 000" "$largest" "$small" 40 2
done

# The best of five runs.
best_of_five() {
  local best="" time
  for _ in 1 2 3 4 5; do
    time=$(seconds "$@")
    if [ -z "$best" ] || awk -v a="$time" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$time; fi
  done
  echo "$best"
}
random_cell=$(best_of_five "$build/latticefiller" "$work/p1_10000.cif")
for worst in lines_9504 lines_far_9504; do
  bound "latticefiller, $worst.cif against p1_10000.cif" \
    "$(best_of_five "$build/latticefiller" "$work/$worst.cif")" "$random_cell" 15 0.05
done

exit $failed

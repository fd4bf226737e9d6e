#!/usr/bin/env bash
# Instructions of whole conversions, each beside the floor: a static program that reads the same
# input and writes as many bytes (floor_process). Instruction counts do not move with the
# machine's load, so two builds compare across runs.
#
#   bench/instructions.sh [BUILD_DIR]
#
# BUILD_DIR (default: build-bench, configured and built here in Release with the benchmarks)
# holds latticefiller, latticefiller-batch, latticefiller-check and bench/floor_process. Counts
# come from the processor's counters (perf stat -e instructions:u) where the machine has them,
# otherwise from valgrind's callgrind; COUNTER=callgrind or COUNTER=perf chooses. Every program
# runs with the same small environment, whose size start-up code walks. Printed, for the typical
# file, the 192-operation file, the 10000-atom P1 cell, a real file the converter stops on, one
# batch over the real files at one thread and latticefiller-check over the same files: the instructions of the program, of the
# floor, and their difference.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
real=${REAL_FILES:-$repo/tests/data/real}
if [ -z "$build" ]; then
  build=$repo/build-bench
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLATTICEFILLER_BENCH=ON \
    -DLATTICEFILLER_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target latticefiller latticefiller-batch latticefiller-check \
    floor_process >/dev/null
fi
for program in latticefiller latticefiller-batch latticefiller-check bench/floor_process; do
  if [ ! -x "$build/$program" ]; then
    echo "instructions.sh: no $program in $build" >&2
    exit 2
  fi
done
if ! ls "$real"/*.cif >/dev/null 2>&1; then
  echo "instructions.sh: no real files in $real" >&2
  exit 2
fi

counter=${COUNTER:-}
if [ -z "$counter" ]; then
  if perf stat -x, -e instructions:u true 2>&1 >/dev/null | grep -q '^[0-9]'; then
    counter=perf
  else
    counter=callgrind
  fi
fi

work=$(mktemp -d /tmp/latticefiller-instructions-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$repo/bench/data/catio3.cif" "$work/"
python3 "$repo/bench/make_inputs.py" "$work"

# The instructions of one run of the command, its standard output to $work/stdout.
count() {
  local run=(env -i PATH=/usr/bin:/bin LC_ALL=C)
  case $counter in
    perf)
      "${run[@]}" perf stat -x, -e instructions:u -o "$work/perf" -- "$@" >"$work/stdout" 2>/dev/null ||
        true
      awk -F, '$3 ~ /^instructions/ { print $1 }' "$work/perf"
      ;;
    callgrind)
      "${run[@]}" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" -q -- "$@" \
        >"$work/stdout" 2>/dev/null || true
      awk '/^summary:/ { print $2 }' "$work/callgrind"
      ;;
    *)
      echo "instructions.sh: COUNTER is perf or callgrind, not $counter" >&2
      exit 2
      ;;
  esac
}

bytes_of() { cat "$@" | wc -c; }

# One line of the table: the label, the program's count, the floor's for BYTES and the inputs.
row() {
  local label=$1 instructions=$2 bytes=$3
  shift 3
  local floor
  floor=$(count "$build/bench/floor_process" "$bytes" "$@")
  printf '%-44s %13s %11s %13s\n' "$label" "$instructions" "$floor" "$((instructions - floor))"
}

printf 'instructions (%s), environment of two variables\n' "$counter"
printf '%-44s %13s %11s %13s\n' "" "program" "floor" "difference"
for input in catio3.cif cubic_f192.cif p1_10000.cif; do
  n=$(count "$build/latticefiller" "$work/$input")
  row "latticefiller $input" "$n" "$(bytes_of "$work/stdout")" "$work/$input"
done

# A real file the converter stops on ("STOP symmetry op xyz"): a stop ends the run by an exception.
stops=$repo/tests/data/real/drawxtl__cesi182.cif
n=$(count "$build/latticefiller" "$stops")
row "latticefiller, a real file that stops" "$n" "$(bytes_of "$work/stdout")" "$stops"

reals=("$real"/*.cif)
n=$(count "$build/latticefiller-batch" -q -j 1 --out "$work/batch" --summary "$work/summary.tsv" \
  "$real")
outputs=$(find "$work/batch" -type f -name '*.out' -print0 | xargs -0 cat | wc -c)
row "latticefiller-batch -j 1, ${#reals[@]} real files" "$n" \
  "$((outputs + $(bytes_of "$work/summary.tsv")))" "${reals[@]}"

n=$(count "$build/latticefiller-check" "$real")
row "latticefiller-check, ${#reals[@]} real files" "$n" "$(bytes_of "$work/stdout")" "${reals[@]}"

#!/usr/bin/env bash
# Everyday speed: whole conversions as processes, each timed side by side with a static program
# that does nothing, and a typical file converted in a warm process.
#
#   bench/process_ratios.sh [rounds]        default 200 rounds
#
# Builds what it needs in build-bench (Release), writes the generated inputs to a temporary
# directory and prints:
# - for the typical file (bench/data/catio3.cif: CaTiO3, 8 operations, 4 sites, 20 cell atoms),
#   a 2304-atom cell from the 192 operations of a cubic F-centred group (14 sites), and a
#   10000-atom P1 cell: the median wall time of the whole process over the rounds as a ratio to
#   the empty process's median (all started in turn in every round, so that changes in the
#   machine's load touch them alike);
# - the peak memory of the 10000-atom conversion (bench/peak_memory.sh shows that it does not
#   grow with the size of the input);
# - the time of one conversion of the typical file in a warm process (Google Benchmark, median
#   of ten repetitions, with and without reading the file).
set -euo pipefail

rounds=${1:-200}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLATTICEFILLER_BENCH=ON \
  -DLATTICEFILLER_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target latticefiller latticefiller_bench process_timer \
  empty_process >/dev/null

work=$(mktemp -d /tmp/latticefiller-ratios-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$repo/bench/data/catio3.cif" "$work/"
python3 "$repo/bench/make_inputs.py" "$work"

converter=$build/latticefiller
"$build/bench/process_timer" "$rounds" "$build/bench/empty_process" \
  "$converter $work/catio3.cif" "$converter $work/cubic_f192.cif" \
  "$converter $work/p1_10000.cif" | tee "$work/timings.txt"

ratio() { awk -v row="$1" 'NR == row + 2 { print $(NF - 2) }' "$work/timings.txt"; }
peak_kb=$( (/usr/bin/time -f '%M' "$converter" "$work/p1_10000.cif" >/dev/null) 2>&1 | tail -n 1)

"$build/bench/latticefiller_bench" --benchmark_filter='TypicalFile' --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null \
  >"$work/in_process.csv"
in_process() {
  awk -F, -v name="\"BM_$1_median\"" '$1 == name { printf "%.1f", $4 }' "$work/in_process.csv"
}

echo
echo "Whole process, median wall time over $rounds rounds, as a multiple of the empty process:"
printf '  typical file (20 atoms)           %5sx   (target at most 1.5x)\n' "$(ratio 1)"
printf '  192 operations, 2304 atoms        %5sx   (target at most 2.5x)\n' "$(ratio 2)"
printf '  P1, 10000 atoms                   %5sx   (target at most 5x)\n' "$(ratio 3)"
printf 'Peak memory at 10000 atoms:         %5s MB (target at most 5.3 MB)\n' \
  "$(awk -v kb="$peak_kb" 'BEGIN { printf "%.1f", kb / 1024 }')"
echo "Typical file in a warm process, one conversion (CPU time, median of 10):"
printf '  from the file                     %5s us (target at most 20 us)\n' "$(in_process TypicalFile)"
printf '  from bytes in memory              %5s us\n' "$(in_process TypicalFileInMemory)"

#!/usr/bin/env bash
# Builds the conversion fuzzer with clang and runs it for a bounded time; exits non-zero when the
# fuzzer finds a crash, a sanitizer report, a broken ending, a timeout or a memory blow-up.
#
#   fuzz/run.sh [seconds]          default 120 seconds
#
# Environment:
#   LATTICEFILLER_FUZZ_BUILD   build directory (default: build-fuzz in the repository)
#   LATTICEFILLER_CORPUS       directory of real CIF files used as seeds
#                              (default: tests/data/real in the repository; required)
# Any further arguments are passed to libFuzzer (for instance -jobs=2 -workers=2).
set -euo pipefail

seconds=${1:-120}
shift || true
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${LATTICEFILLER_FUZZ_BUILD:-$repo/build-fuzz}
real_files=${LATTICEFILLER_CORPUS:-$repo/tests/data/real}
if ! ls "$real_files"/*.cif >/dev/null 2>&1; then
  echo "run.sh: no real CIF files at $real_files" >&2
  exit 1
fi

cmake -S "$repo" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLATTICEFILLER_FUZZ=ON -DLATTICEFILLER_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_conversion

# Seeds: the inputs of the fixture cases and the real files, copied afresh on every run. The
# working corpus (fuzz/corpus-run) keeps what earlier runs found and is never committed.
seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds" "$repo/fuzz/corpus-run"
for input in "$repo"/tests/e2e/cases/*/input.cif; do
  if [ -f "$input" ]; then
    cp "$input" "$seeds/case_$(basename "$(dirname "$input")").cif"
  fi
done
cp "$real_files"/*.cif "$seeds/"
echo "run.sh: $(ls "$seeds" | wc -l) seed files, fuzzing for $seconds seconds"

# Inputs are capped at 64 KiB (the seeds are cut to that); a single conversion that needs more
# than 60 seconds counts as a hang. The fuzzer picks the inputs it mutates by how much new
# behaviour they have shown, scaled by how quickly they run: a seed with 192 operations takes
# a hundred times as long as a small structure, and without the scaling the long ones take most
# of the time.
# Artifacts (crash-*, timeout-*, oom-*) land in fuzz/ as fuzz/crash-<kind>-<hash>.
# With -jobs, each worker logs to fuzz-<n>.log in the build directory.
cd "$build"
rm -f fuzz-*.log
log=$build/libfuzzer.log
status=0
"$build/fuzz/fuzz_conversion" \
  -max_total_time="$seconds" \
  -max_len=65536 \
  -timeout=60 \
  -rss_limit_mb=2048 \
  -entropic_scale_per_exec_time=1 \
  -print_final_stats=1 \
  -dict="$repo/fuzz/cif.dict" \
  -artifact_prefix="$repo/fuzz/crash-" \
  "$@" \
  "$repo/fuzz/corpus-run" "$seeds" 2>&1 | tee "$log" || status=$?

# The speed of the run, from libFuzzer's final statistics: of the one fuzzer, or of each worker
# (whose logs the main output repeats). It is shown, never judged: the machine's other work
# moves it.
worker_logs=(fuzz-*.log)
[ -e "${worker_logs[0]}" ] || worker_logs=("$log")
{ grep -h 'stat::average_exec_per_sec' "${worker_logs[@]}" || true; } |
  awk '{ rate += $2; workers++ }
       END { if (workers == 1) printf "run.sh: %d executions a second\n", rate
             if (workers > 1) printf "run.sh: %d executions a second (%d workers together)\n", rate, workers }'
exit "$status"

#!/usr/bin/env bash
# What --fix costs: latticefiller-batch over copies of the real files, inputs and outputs in a
# RAM-backed folder, on one thread, without options, with --check and with --fix.
#
#   bench/batch_fix_rates.sh [BUILD_DIR] [COPIES]
#
# BUILD_DIR (default: build-batch-bench, built here in Release) holds latticefiller-batch, built
# with gemmi's headers; COPIES (default 20) is how many times the real files are copied into the
# collection. Each rate is the best of ROUNDS runs (default 3): the machine may be shared, and
# the best run is the one least disturbed. Real files come from REAL_FILES (default
# tests/data/real).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
copies=${2:-20}
rounds=${ROUNDS:-3}
real=${REAL_FILES:-$repo/tests/data/real}
originals=("$real"/*.cif)
if [ ! -e "${originals[0]}" ]; then
  echo "batch_fix_rates: no real files in $real" >&2
  exit 1
fi

if [ -z "$build" ]; then
  build=$repo/build-batch-bench
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLATTICEFILLER_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target latticefiller-batch >/dev/null
fi
batch=$build/latticefiller-batch

ram=/dev/shm
[ -d "$ram" ] && [ -w "$ram" ] || ram=${TMPDIR:-/tmp}
work=$(mktemp -d "$ram/latticefiller-fix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
for ((copy = 0; copy < copies; copy++)); do
  mkdir -p "$work/in/$copy"
  cp "${originals[@]}" "$work/in/$copy/"
done
count=$((copies * ${#originals[@]}))

now() { date +%s.%N; }
rate() { awk -v n="$1" -v s="$2" -v e="$3" 'BEGIN { printf "%.0f", n / (e - s) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The best rate of `rounds` one-thread runs with the given options, outputs under --out.
batch_rate() {
  local best=0 start end r status
  for ((round = 0; round < rounds; round++)); do
    rm -rf "$work/out"
    start=$(now)
    status=0
    "$batch" -q -j 1 "$@" --out "$work/out" "$work/in" || status=$?
    end=$(now)
    if [ "$status" -gt 1 ]; then
      echo "batch_fix_rates: latticefiller-batch $* ended with $status" >&2
      exit 1
    fi
    r=$(rate "$count" "$start" "$end")
    [ "$r" -gt "$best" ] && best=$r
  done
  echo "$best"
}

# Processor seconds (user + system) of one run with the given options: on a shared machine a
# steadier measure than the elapsed time.
processor_seconds() {
  rm -rf "$work/out"
  { /usr/bin/time -f '%U %S' "$batch" -q -j 1 "$@" --out "$work/out" "$work/in" 2>&1 >/dev/null ||
    true; } | tail -n 1 | awk '{ print $1 + $2 }'
}

load=$(cut -d' ' -f1-3 /proc/loadavg)
plain=$(batch_rate)
check=$(batch_rate --check)
fix=$(batch_rate --fix)
fixed=$(find "$work/out" -name "*.normalized.cif" | wc -l)

echo "collection: $count files ($copies copies of ${#originals[@]} real files); $fixed fixed"
echo "cores: $(nproc); load average before: $load"
echo "latticefiller-batch -j1: $plain files/s (best of $rounds)"
echo "latticefiller-batch -j1 --check: $check files/s"
echo "latticefiller-batch -j1 --fix: $fix files/s"
echo "time with --fix / without: $(ratio "$plain" "$fix")"
echo "time with --fix / with --check: $(ratio "$check" "$fix")"
if [ -x /usr/bin/time ]; then
  plain_cpu=$(processor_seconds)
  check_cpu=$(processor_seconds --check)
  fix_cpu=$(processor_seconds --fix)
  echo "processor seconds: $plain_cpu without options, $check_cpu with --check, $fix_cpu with --fix"
  echo "processor time with --fix / without: $(ratio "$fix_cpu" "$plain_cpu")"
fi

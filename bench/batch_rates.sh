#!/usr/bin/env bash
# Conversion rates of latticefiller-batch on a collection of at least 10000 files (the real
# files of the repository copied into folders until there are that many), inputs and outputs
# in a RAM-backed folder, against the README's xargs recipe measured in the same run.
#
#   bench/batch_rates.sh [BUILD_DIR] [FILES]
#
# BUILD_DIR (default: build-batch-bench, built here in Release) holds latticefiller and
# latticefiller-batch; FILES (default 10000) is the least size of the collection. The xargs
# recipe starts two processes per file and is slow, so its rate is measured over the first
# XARGS_FILES files of the collection (default 2000; "all" for every one). Each batch rate is
# the best of ROUNDS runs (default 3): the machine may be shared, and the best run is the one
# least disturbed. Real files come from REAL_FILES (default tests/data/real).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
files=${2:-10000}
rounds=${ROUNDS:-3}
xargs_files=${XARGS_FILES:-2000}
real=${REAL_FILES:-$repo/tests/data/real}
if ! ls "$real"/*.cif >/dev/null 2>&1; then
  echo "batch_rates: no real files in $real" >&2
  exit 1
fi

if [ -z "$build" ]; then
  build=$repo/build-batch-bench
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLATTICEFILLER_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target latticefiller latticefiller-batch >/dev/null
fi
batch=$build/latticefiller-batch
single=$build/latticefiller

ram=/dev/shm
[ -d "$ram" ] && [ -w "$ram" ] || ram=${TMPDIR:-/tmp}
work=$(mktemp -d "$ram/latticefiller-batch-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The collection: copies of the real files, one folder per copy.
originals=("$real"/*.cif)
[ -e "${originals[0]}" ] || { echo "no real files in $real" >&2; exit 2; }
copy=0
count=0
while [ "$count" -lt "$files" ]; do
  mkdir -p "$work/in/$copy"
  cp "${originals[@]}" "$work/in/$copy/"
  count=$((count + ${#originals[@]}))
  copy=$((copy + 1))
done

now() { date +%s.%N; }
rate() { awk -v n="$1" -v s="$2" -v e="$3" 'BEGIN { printf "%.0f", n / (e - s) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The best rate of `rounds` batch runs with the given thread count, outputs under --out.
batch_rate() {
  local threads=$1 best=0 start end r
  for ((round = 0; round < rounds; round++)); do
    rm -rf "$work/out"
    start=$(now)
    "$batch" -q -j "$threads" --out "$work/out" "$work/in" || [ $? -eq 1 ]
    end=$(now)
    r=$(rate "$count" "$start" "$end")
    [ "$r" -gt "$best" ] && best=$r
  done
  echo "$best"
}

# Peak memory (KB) and processor seconds (user + system) of one -j2 run over the given paths.
measure() {
  rm -rf "$work/out"
  { /usr/bin/time -f '%M %U %S' "$batch" -q -j 2 --out "$work/out" "$@" 2>&1 >/dev/null || true; } |
    tail -n 1
}

load=$(cut -d' ' -f1-3 /proc/loadavg)
one=$(batch_rate 1)
two=$(batch_rate 2)

# The README's recipe, verbatim but for the program's path, over the first files.
rm -rf "$work/recipe"
mkdir -p "$work/recipe"
if [ "$xargs_files" = all ] || [ "$xargs_files" -gt "$count" ]; then xargs_files=$count; fi
(cd "$work/in" && find . -name '*.cif' | sort | awk -v n="$xargs_files" 'NR <= n' |
  while read -r f; do mkdir -p "$work/recipe/$(dirname "$f")"; cp "$f" "$work/recipe/$f"; done)
start=$(now)
(cd "$work/recipe" && find . -name '*.cif' -print0 |
  LATTICEFILLER=$single xargs -0 -n 1 -P "$(nproc)" sh -c '
    "$LATTICEFILLER" "$1" > "${1%.cif}.out" 2> "${1%.cif}.err"
    echo "$?" > "${1%.cif}.status"' sh)
end=$(now)
recipe=$(rate "$xargs_files" "$start" "$end")

echo "collection: $count files ($((copy)) copies of ${#originals[@]} real files) in $work"
echo "cores: $(nproc); load average before: $load"
echo "latticefiller-batch -j1: $one files/s (best of $rounds)"
echo "latticefiller-batch -j2: $two files/s (best of $rounds)"
echo "two threads / one thread: $(ratio "$two" "$one")"
echo "README xargs recipe: $recipe files/s (over $xargs_files files)"
echo "latticefiller-batch -j2 / xargs recipe: $(ratio "$two" "$recipe")"
if [ -x /usr/bin/time ]; then
  read -r small_kb _ _ <<<"$(measure "$work/in/0" "$work/in/1")"
  read -r full_kb user system <<<"$(measure "$work/in")"
  echo "processor time -j2: $(rate "$count" 0 "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')") files per processor second"
  echo "peak memory -j2: $small_kb KB for $((2 * ${#originals[@]})) files, $full_kb KB for $count files"
fi

#!/usr/bin/env bash
# Compares two builds of the converter run for run: standard output, standard error and exit
# status, byte for byte, over every fixture case (with its own arguments, and its input plain
# and with -c), every real file and every fuzz seed, plain and with -c.
#
#   tests/plain_build/compare.sh BUILD_A BUILD_B [EXTRA_INPUT...]
#
# BUILD_A and BUILD_B are build folders (their latticefiller is run) or converters. Meant for
# an optimised build against a plain one (-DLATTICEFILLER_PLAIN=ON, every fast path replaced by
# its plain reference), or a new build against an earlier one. EXTRA_INPUT files (for instance
# the benchmark's generated inputs) are converted too. The fuzz seeds are the fixture inputs and
# the real files (fuzz/run.sh), so they are covered by those. Exits 1 on any difference, 2 when
# it cannot run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

converter() {
  if [ -d "$1" ]; then echo "$(cd "$1" && pwd)/latticefiller"; else echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; fi
}
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_A BUILD_B [EXTRA_INPUT...]" >&2
  exit 2
fi
a=$(converter "$1")
b=$(converter "$2")
shift 2
for program in "$a" "$b"; do
  if [ ! -x "$program" ]; then
    echo "compare.sh: no converter at $program" >&2
    exit 2
  fi
done
real=$repo/tests/data/real
if ! ls "$real"/*.cif >/dev/null 2>&1; then
  echo "compare.sh: no real files in $real" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=0
differences=0

# Runs both converters in copies of folder $1 with the remaining arguments and compares.
compare_in() {
  local folder=$1 label=$2
  shift 2
  local side
  for side in a b; do
    rm -rf "$work/$side"
    cp -r "$folder" "$work/$side"
  done
  local status_a=0 status_b=0
  (cd "$work/a" && "$a" "$@" >"$work/out_a" 2>"$work/err_a") || status_a=$?
  (cd "$work/b" && "$b" "$@" >"$work/out_b" 2>"$work/err_b") || status_b=$?
  runs=$((runs + 1))
  if [ "$status_a" != "$status_b" ] || ! cmp -s "$work/out_a" "$work/out_b" ||
    ! cmp -s "$work/err_a" "$work/err_b"; then
    differences=$((differences + 1))
    echo "DIFFERENT: $label (exit $status_a against $status_b)"
    diff "$work/out_a" "$work/out_b" | head -5 || true
    diff "$work/err_a" "$work/err_b" | head -5 || true
  fi
}

# One input file, plain and traced, in a folder of its own.
compare_file() {
  local file=$1 label=$2
  rm -rf "$work/input"
  mkdir "$work/input"
  cp "$file" "$work/input/input.cif"
  compare_in "$work/input" "$label" input.cif
  compare_in "$work/input" "$label -c" input.cif -c
}

for case_dir in "$repo"/tests/e2e/cases/*/; do
  name=$(basename "$case_dir")
  arguments=(input.cif)
  if [ -f "$case_dir/args" ]; then mapfile -t arguments <"$case_dir/args"; fi
  compare_in "$case_dir" "case $name" "${arguments[@]}"
  if [ -f "$case_dir/input.cif" ]; then compare_file "$case_dir/input.cif" "case $name input"; fi
done
for file in "$real"/*.cif "$@"; do
  compare_file "$file" "$(basename "$file")"
done

echo "compare.sh: $runs runs, $differences different ($a against $b)"
[ "$differences" -eq 0 ]

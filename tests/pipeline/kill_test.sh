#!/bin/sh
# latticefiller-batch killed at random moments while it writes over the outputs of an earlier
# batch: every output is then either the earlier one or the whole new one (the bytes an
# uninterrupted run writes), never partial or empty; someone else's file at an output's name is
# never touched; and the next run completes the folder and removes the temporaries the killed
# runs left. The moments are random times and (through strace's fault injection) the very system
# call of a random file's creation, write, time, close, rename or removal.
# Usage: kill_test.sh LATTICEFILLER_BATCH REAL_FILES_DIR
batch=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
real=$(cd "$2" && pwd) || exit 1
support=$(cd "$(dirname "$0")/../support" && pwd) || exit 1
kills=4
fail=0
work=$(mktemp -d) || exit 1
. "$support/kills.sh"
trap 'rm -rf "$work"' EXIT
# A leak check cannot run under strace; a killed run leaks by its nature.
ASAN_OPTIONS=detect_leaks=0
export ASAN_OPTIONS

mkdir "$work/in" || exit 1
set -- "$real"/*.cif
[ -f "$1" ] || { echo "no CIF files in $real"; exit 1; }
# The earlier batch converts each name from the text of the real file before it, the later one
# from its own.
previous=$(eval echo "\${$#}")
for file in "$@"; do
  for copy in 1 2; do
    cp "$previous" "$work/in/c$copy-$(basename "$file")"
  done
  previous=$file
done
printf 'data_theirs\n_cell_length_a 1\n' >"$work/in/theirs.cif"
run_batch() {
  "$batch" -q -j 2 --out "$1" in >/dev/null 2>&1
}
cd "$work" || exit 1
run_batch earlier
for file in "$@"; do
  for copy in 1 2; do
    cp "$file" "in/c$copy-$(basename "$file")"
  done
done
run_batch reference
[ -n "$(ls reference/in)" ] || { echo "the uninterrupted run wrote nothing"; exit 1; }

# The folder the killed runs write over: the earlier outputs, and someone else's file.
fresh_out() {
  rm -rf out
  cp -a earlier out
  printf 'theirs\n' >out/in/theirs.out
}
# The exit status of an uninterrupted run there: 2, since someone else's file is refused.
fresh_out
run_batch out
reference_status=$?
[ "$reference_status" = 2 ] || { echo "the refusal of someone else's file gave status $reference_status"; exit 1; }
# Every name holds the earlier output or the new one; temporaries may be left.
check_after() {
  for output in out/in/*.out; do
    name=${output#out/in/}
    [ "$name" = theirs.out ] && continue
    cmp -s "$output" "reference/in/$name" || cmp -s "$output" "earlier/in/$name" ||
      { echo "killed $1: $name is neither the earlier output nor the new one"; fail=1; }
  done
  for name in $(ls reference/in); do
    [ -e "out/in/$name" ] || { echo "killed $1: $name is gone"; fail=1; }
  done
  [ "$(cat out/in/theirs.out)" = theirs ] || { echo "killed $1: someone else's file changed"; fail=1; }
}

delays=$(random_delays "$kills" 0.1)
for delay in $delays; do
  fresh_out
  "$batch" -q -j 2 --out out in >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  check_after "after ${delay}s"
done

files=$(ls reference/in | wc -l)
for call in openat write utimensat close renameat2 renameat unlinkat; do
  for n in $(random_numbers "$kills" "$files"); do
    fresh_out
    kill_at_call "$call" "$n" "$reference_status" "$batch" -q -j 2 --out out in
    check_after "at $call number $n"
    run_batch out
    status=$?
    [ "$status" = "$reference_status" ] ||
      { echo "the run after the kill at $call $n: exit status $status, not $reference_status"; fail=1; }
    diff -r -x latticefiller-summary.tsv -x theirs.out reference out >/dev/null ||
      { echo "the run after the kill at $call $n left other outputs than an uninterrupted run"; fail=1; }
    leftovers=$(ls -A out/in | grep '^\.lf-')
    [ -z "$leftovers" ] || { echo "temporaries left after the kill at $call $n: $leftovers"; fail=1; }
  done
done
exit $fail

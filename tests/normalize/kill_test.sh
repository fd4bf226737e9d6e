#!/bin/sh
# latticefiller-normalize --out killed at random moments: every file at a final name is whole
# (the same bytes an uninterrupted run writes), never partial or empty, and the next run
# completes the folder and removes the temporaries the killed runs left. The moments are of two
# kinds: random times, and (through strace's fault injection) the very system call of a random
# file's write or rename, where a file made in place would be caught empty or partial.
# Usage: kill_test.sh LATTICEFILLER_NORMALIZE REAL_FILES_DIR
normalize=$1
real=$2
support=$(cd "$(dirname "$0")/../support" && pwd) || exit 1
kills=10
fail=0
work=$(mktemp -d) || exit 1
. "$support/kills.sh"
trap 'rm -rf "$work"' EXIT

# Many inputs under distinct names, so that a run lasts long enough to be cut anywhere.
mkdir "$work/in" "$work/reference" "$work/out" || exit 1
found=0
for copy in 1 2 3 4; do
  for file in "$real"/*.cif; do
    [ -f "$file" ] || continue
    cp "$file" "$work/in/c$copy-$(basename "$file")"
    found=1
  done
done
[ "$found" = 1 ] || { echo "no CIF files in $real"; exit 1; }

"$normalize" --out "$work/reference" "$work"/in/*.cif >/dev/null 2>&1
reference_status=$?
[ -n "$(ls "$work/reference")" ] || { echo "the uninterrupted run wrote nothing"; exit 1; }

# What a killed run left: files still missing are fine, and so are temporaries; anything else
# differing is not.
check_after() {
  broken=$(diff -rq "$work/reference" "$work/out" | grep -v "^Only in $work/reference: " |
    grep -v "^Only in $work/out: \.lf-")
  if [ -n "$broken" ]; then
    echo "killed $1: $broken"
    fail=1
  fi
}

# A delay between 0 and 0.08 seconds (about an uninterrupted run's time), different for each kill.
delays=$(random_delays "$kills" 0.08)
for delay in $delays; do
  "$normalize" --out "$work/out" "$work"/in/*.cif >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  check_after "after ${delay}s"
done

files=$(ls "$work/reference" | wc -l)
for call in write renameat2 close; do
  for n in $(random_numbers "$kills" "$files"); do
    kill_at_call "$call" "$n" "$reference_status" "$normalize" --out "$work/out" "$work"/in/*.cif
    check_after "at $call number $n"
  done
done

"$normalize" --out "$work/out" "$work"/in/*.cif >/dev/null 2>&1
status=$?
[ "$status" = "$reference_status" ] ||
  { echo "the run after the kills: exit status $status, expected $reference_status"; fail=1; }
diff -r "$work/reference" "$work/out" >/dev/null ||
  { echo "the run after the kills left the folder otherwise than an uninterrupted run"; fail=1; }
leftovers=$(ls -A "$work/out" | grep '^\.lf-')
[ -z "$leftovers" ] || { echo "temporaries left: $leftovers"; fail=1; }
exit $fail

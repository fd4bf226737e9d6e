#!/bin/sh
# The companions read standard input ("-") and NAME.cif.gz as the text they hold: the same
# standard output, byte for byte, and the same status as for the plain file, with its name in
# their messages; a cut-short or damaged gzip file is a failure with its reason.
# Usage: compressed_inputs_test.sh LATTICEFILLER_NORMALIZE CASE_FILE...
normalize=$1
shift
fail=0
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# same_as_plain PROGRAM-AND-OPTIONS... -- FILE: the program on FILE, on "-" from FILE and on a
# gzip copy of FILE.
same_as_plain() {
  file=$1
  shift
  name=$(basename "$file")
  gzip -c "$file" >"$work/$name.gz"
  "$@" "$file" >"$work/plain.out" 2>"$work/plain.err"
  plain_status=$?
  "$@" - <"$file" >"$work/stdin.out" 2>"$work/stdin.err"
  stdin_status=$?
  "$@" "$work/$name.gz" >"$work/gz.out" 2>"$work/gz.err"
  gz_status=$?
  for kind in stdin gz; do
    cmp -s "$work/plain.out" "$work/$kind.out" || { echo "$* $file: $kind: other output"; fail=1; }
  done
  [ "$plain_status" = "$stdin_status" ] && [ "$plain_status" = "$gz_status" ] ||
    { echo "$* $file: statuses $plain_status, $stdin_status (-), $gz_status (.gz)"; fail=1; }
  # The messages name what was given.
  sed "s|$file|-|g" "$work/plain.err" | cmp -s - "$work/stdin.err" ||
    { echo "$* $file: other messages on -"; cat "$work/stdin.err"; fail=1; }
  sed "s|$file|$work/$name.gz|g" "$work/plain.err" | cmp -s - "$work/gz.err" ||
    { echo "$* $file: other messages on .gz"; cat "$work/gz.err"; fail=1; }
}

# expect STATUS STDERR COMMAND...: the exit status and the whole standard error.
expect() {
  want_status=$1
  want_err=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$want_status" ] || { echo "$*: exit status $got, expected $want_status"; fail=1; }
  [ "$(cat "$work/err")" = "$want_err" ] ||
    { echo "$*: standard error"; cat "$work/err"; echo "expected"; echo "$want_err"; fail=1; }
}

for file in "$@"; do
  [ -f "$file" ] || { echo "missing case file $file"; exit 1; }
  same_as_plain "$file" "$normalize"
done

# A compressed file cut short, damaged, or not compressed at all.
first=$1
gzip -c "$first" >"$work/whole.cif.gz"
size=$(wc -c <"$work/whole.cif.gz")
head -c $((size / 2)) "$work/whole.cif.gz" >"$work/cut.cif.gz"
head -c $((size - 4)) "$work/whole.cif.gz" >"$work/no-length.cif.gz"
cp "$first" "$work/plain.cif.gz"
n="latticefiller-normalize: "
expect 2 "$n$work/cut.cif.gz: refused: cannot be read: the gzip stream is cut short (truncated file)" \
  "$normalize" "$work/cut.cif.gz"
expect 2 "$n$work/no-length.cif.gz: refused: cannot be read: the gzip stream is cut short (truncated file)" \
  "$normalize" "$work/no-length.cif.gz"
expect 2 "$n$work/plain.cif.gz: refused: cannot be read: not in gzip format" \
  "$normalize" "$work/plain.cif.gz"
# The last four bytes are the length of the text; one wrong, the trailer no longer fits it.
{ head -c $((size - 1)) "$work/whole.cif.gz"; printf 'X'; } >"$work/damaged.cif.gz"
expect 2 "$n$work/damaged.cif.gz: refused: cannot be read: damaged gzip data: incorrect length check" \
  "$normalize" "$work/damaged.cif.gz"

# Written into a folder, a compressed file's structures are named after the file it holds, and
# those of standard input after it.
mkdir "$work/out-folder"
"$normalize" --out "$work/out-folder" "$work/whole.cif.gz" - <"$first" 2>"$work/err" ||
  { echo "--out with .gz and -: failed"; cat "$work/err"; fail=1; }
ls "$work/out-folder" >"$work/names"
grep -q '^whole\..*\.cif$' "$work/names" && grep -q '^stdin\..*\.cif$' "$work/names" ||
  { echo "--out: names"; cat "$work/names"; fail=1; }

exit $fail

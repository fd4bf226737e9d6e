#!/bin/sh
# The companions read standard input ("-") and NAME.cif.gz as the text they hold: the same
# standard output, byte for byte, and the same status as for the plain file, with its name in
# their messages; a cut-short or damaged gzip file is a failure with its reason.
# The batch finds NAME.cif.gz in folders and writes NAME.out, byte for byte the output of the
# uncompressed file.
# Usage: compressed_inputs_test.sh LATTICEFILLER_NORMALIZE LATTICEFILLER_CHECK LATTICEFILLER_BATCH
#          CASE_FILE...
normalize=$1
check=$2
batch=$3
shift 3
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
  # The messages (and the check's lines) name what was given.
  for stream in out err; do
    sed "s|$file|-|g" "$work/plain.$stream" | cmp -s - "$work/stdin.$stream" ||
      { echo "$* $file: other std$stream on -"; cat "$work/stdin.$stream"; fail=1; }
    sed "s|$file|$work/$name.gz|g" "$work/plain.$stream" | cmp -s - "$work/gz.$stream" ||
      { echo "$* $file: other std$stream on .gz"; cat "$work/gz.$stream"; fail=1; }
  done
  [ "$plain_status" = "$stdin_status" ] && [ "$plain_status" = "$gz_status" ] ||
    { echo "$* $file: statuses $plain_status, $stdin_status (-), $gz_status (.gz)"; fail=1; }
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
  same_as_plain "$file" "$check"
  same_as_plain "$file" "$check" --tsv
done

# The batch over a folder of the files and over a folder of their gzip copies: the same outputs,
# NAME.out for NAME.cif.gz, and the same summary but for the inputs' names.
mkdir "$work/plain" "$work/compressed"
cp "$@" "$work/plain/"
for file in "$work"/plain/*.cif; do gzip -c "$file" >"$work/compressed/$(basename "$file").gz"; done
"$batch" -q --summary "$work/plain.tsv" "$work/plain" >/dev/null 2>&1
plain_status=$?
"$batch" -q --summary "$work/compressed.tsv" "$work/compressed" >/dev/null 2>&1
compressed_status=$?
[ "$plain_status" = "$compressed_status" ] ||
  { echo "batch: status $compressed_status on gzip copies, $plain_status on the files"; fail=1; }
for output in "$work"/plain/*.out; do
  cmp -s "$output" "$work/compressed/$(basename "$output")" ||
    { echo "batch: $(basename "$output") differs for the gzip copy"; fail=1; }
done
[ "$(ls "$work"/compressed/*.out | wc -l)" = "$#" ] || { echo "batch: not one output per input"; fail=1; }
# Columns 2-14: outcome, status, counts and warnings (not the path, time or output's name).
cut -f2-13 "$work/plain.tsv" >"$work/plain.columns"
cut -f2-13 "$work/compressed.tsv" >"$work/compressed.columns"
cmp -s "$work/plain.columns" "$work/compressed.columns" ||
  { echo "batch: other summary for the gzip copies"; diff "$work/plain.columns" "$work/compressed.columns"; fail=1; }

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

# The check and the batch on the cut-short file: unreadable, and a failed conversion that says
# why, never a conversion of the text as far as it goes taken for the whole.
expect 2 "" "$check" "$work/cut.cif.gz"
[ "$(cat "$work/out")" = "$work/cut.cif.gz: unreadable: the file cannot be read: reading it failed: the gzip stream is cut short (truncated file)" ] ||
  { echo "check of a cut-short file:"; cat "$work/out"; fail=1; }
"$batch" -q --summary "$work/cut.tsv" "$work/cut.cif.gz" >/dev/null 2>&1
[ $? = 1 ] || { echo "batch of a cut-short file: status"; fail=1; }
[ "$(tail -n 1 "$work/cut.tsv" | cut -f2-4)" = "failed	2	Error reading file '$work/cut.cif.gz': the gzip stream is cut short (truncated file)" ] ||
  { echo "batch of a cut-short file:"; cat "$work/cut.tsv"; fail=1; }

# The check's list and a file cannot both come from standard input.
expect 2 "latticefiller-check: standard input cannot be both the list (--from -) and a file to check (-)" \
  "$check" --from - - </dev/null

exit $fail

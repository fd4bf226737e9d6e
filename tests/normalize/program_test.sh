#!/bin/sh
# latticefiller-normalize as a user runs it: standard output, the output folder, files that are
# already there, the messages on standard error and the exit statuses (0 every structure
# written, 1 some refused, 2 none written). Usage: program_test.sh LATTICEFILLER_NORMALIZE CASES
normalize=$1
cases=$2
fail=0
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$cases" || exit 1

# expect STATUS STDERR COMMAND-ARGUMENTS...: the exit status and the whole standard error.
expect() {
  want_status=$1
  want_err=$2
  shift 2
  "$normalize" "$@" >"$work/out" 2>"$work/err"
  got=$?
  if [ "$got" != "$want_status" ]; then
    echo "latticefiller-normalize $*: exit status $got, expected $want_status"
    fail=1
  fi
  if [ "$(cat "$work/err")" != "$want_err" ]; then
    echo "latticefiller-normalize $*: standard error"
    cat "$work/err"
    echo "expected"
    echo "$want_err"
    fail=1
  fi
}
p="latticefiller-normalize: "

# One structure to standard output; normalizing that text again gives the same bytes.
expect 0 "" label_symbols.cif
cp "$work/out" "$work/once.cif"
expect 0 "" "$work/once.cif"
cmp -s "$work/out" "$work/once.cif" || { echo "normalizing twice changes the text"; fail=1; }

expect 0 "${p}hall_only.cif (block hall): warning: no operation list: the operations of the Hall symbol are written" hall_only.cif
grep -q "^'-x,y+1/2,-z+1/2'\$" "$work/out" || { echo "hall_only.cif: operations missing"; fail=1; }

# Several structures: refused on standard output, one picked with --block.
expect 2 "${p}several_blocks.cif: refused: 2 structures (first, second): pick one with --block NAME or write each with --out DIR" several_blocks.cif
[ -s "$work/out" ] && { echo "a refused file wrote to standard output"; fail=1; }
expect 0 "" --block second several_blocks.cif
head -n 1 "$work/out" | grep -qx 'data_second' || { echo "--block second: wrong block"; fail=1; }
expect 2 "${p}several_blocks.cif (block third): refused: no data block named 'third'" --block third several_blocks.cif
expect 2 "${p}several files need --out DIR" label_symbols.cif hall_only.cif
# A file that cannot be opened is refused in the converter's words; a folder, a FIFO (not
# waited for) and a device are not read.
expect 2 "${p}no such file.cif: refused: File 'no such file.cif' does not exist" "no such file.cif"
mkdir "$work/folder.cif"
expect 2 "${p}$work/folder.cif: refused: '$work/folder.cif' is a directory" "$work/folder.cif"
mkfifo "$work/fifo.cif"
expect 2 "${p}$work/fifo.cif: refused: '$work/fifo.cif' is not a regular file" "$work/fifo.cif"
expect 2 "${p}/dev/null: refused: '/dev/null' is not a regular file" /dev/null
# Standard input is read to its end, a pipe too, and gives the file's own text.
"$normalize" label_symbols.cif >"$work/named.cif" 2>/dev/null
cat label_symbols.cif | "$normalize" - >"$work/piped.cif" 2>"$work/err" ||
  { echo "standard input: refused"; cat "$work/err"; fail=1; }
cmp -s "$work/named.cif" "$work/piped.cif" || { echo "standard input and the file differ"; fail=1; }
# The full reader's messages name the file; the unterminated string is found at the end of its
# line, column 29.
printf "data_x\n_cell_length_a 'unterminated\n" > "$work/broken.cif"
expect 2 "${p}$work/broken.cif: refused: the full reader cannot read the file: $work/broken.cif:2:29: unterminated 'string'" "$work/broken.cif"

# --out writes NAME.BLOCK.cif for each structure of each file.
mkdir "$work/dir"
expect 0 "" --out "$work/dir" several_blocks.cif label_symbols.cif
for name in several_blocks.first several_blocks.second label_symbols.zeolite_water; do
  [ -f "$work/dir/$name.cif" ] || { echo "--out: $name.cif not written"; fail=1; }
done
"$normalize" --block second several_blocks.cif | cmp -s - "$work/dir/several_blocks.second.cif" ||
  { echo "--out and standard output differ"; fail=1; }
# The same run again finds its own files, byte for byte, and leaves them.
expect 0 "" --out "$work/dir" several_blocks.cif

# A file that is not ours is never replaced, and a planted link is not followed.
mkdir "$work/taken"
echo "someone else's" >"$work/taken/several_blocks.first.cif"
ln -s "$work/target" "$work/taken/several_blocks.second.cif"
expect 2 "${p}several_blocks.cif (block first): refused: several_blocks.first.cif: exists and holds something else; not replaced
${p}several_blocks.cif (block second): refused: several_blocks.second.cif: exists as a symbolic link; not followed" --out "$work/taken" several_blocks.cif
[ "$(cat "$work/taken/several_blocks.first.cif")" = "someone else's" ] || { echo "a file not ours was replaced"; fail=1; }
[ -e "$work/target" ] && { echo "a planted link was followed"; fail=1; }
expect 1 "${p}several_blocks.cif (block first): refused: several_blocks.first.cif: exists and holds something else; not replaced
${p}several_blocks.cif (block second): refused: several_blocks.second.cif: exists as a symbolic link; not followed" --out "$work/taken" several_blocks.cif label_symbols.cif
[ -f "$work/taken/label_symbols.zeolite_water.cif" ] || { echo "the good file was not written"; fail=1; }

expect 2 "${p}$work/none: cannot open the output folder: No such file or directory" --out "$work/none" label_symbols.cif
"$normalize" >/dev/null 2>&1
[ $? = 2 ] || { echo "no file named: exit status not 2"; fail=1; }

# Running out of memory is no fault of the file: it is not refused, the files before it stay
# written, and the run ends with exit status 2. 300000 site rows need far more than 150 MB.
awk 'BEGIN { print "data_big"; print "_cell_length_a 5"; print "_cell_length_b 5";
             print "_cell_length_c 5"; print "_cell_angle_alpha 90";
             print "_cell_angle_beta 90"; print "_cell_angle_gamma 90"; print "loop_";
             print "_atom_site_label";
             print "_atom_site_fract_x"; print "_atom_site_fract_y"; print "_atom_site_fract_z";
             for (i = 0; i < 300000; i++) printf "C%d 0.%05d 0.5 0.5\n", i, i }' >"$work/big.cif"
mkdir "$work/limited"
if (ulimit -v 150000 && "$normalize" --help) >/dev/null 2>&1; then
  (ulimit -v 150000; expect 2 "${p}$work/big.cif: out of memory; the files before it are written, it and those after it are not" --out "$work/limited" label_symbols.cif "$work/big.cif"; exit $fail) || fail=1
  [ -f "$work/limited/label_symbols.zeolite_water.cif" ] ||
    { echo "out of memory: the file before it was not written"; fail=1; }
else
  echo "memory limit not tried: this build cannot start under ulimit -v (a sanitizer build)"
fi
exit $fail

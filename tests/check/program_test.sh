#!/bin/sh
# The program's exit statuses (0 all agree, 1 some differ, 2 a file neither reader can read) and
# its table form. Usage: program_test.sh LATTICEFILLER_CHECK CASES_DIR
check=$1
. "$(cd "$(dirname "$0")/../support" && pwd)/expect_same.sh"
cd "$2" || exit 1
fail=0
expect_status() {
  want=$1
  shift
  "$check" "$@" >/dev/null 2>&1
  got=$?
  if [ "$got" != "$want" ]; then
    echo "latticefiller-check $*: exit status $got, expected $want"
    fail=1
  fi
}
expect_status 0 agrees.cif
expect_status 1 agrees.cif sites.cif
expect_status 1 unreadable_full.cif
expect_status 2 sites.cif unreadable_both.cif agrees.cif
expect_status 2 "no such file.cif"
expect_status 2

table=$("$check" --tsv agrees.cif element.cif)
want=$(printf 'file\tcategory\tnumber\tconverter\tfull reading\tevidence\nelement.cif\telement\t1\tT \tSi\tsite 1 `T1` read as `T `, the file'"'"'s type symbol is `Si`')
if [ "$table" != "$want" ]; then
  echo "latticefiller-check --tsv: got"
  echo "$table"
  fail=1
fi

# A file of several structures: the file's own conversion, then each structure on its own text,
# named FILE#BLOCK, in the lines and in the table.
expect_status 1 several_blocks.cif
table=$("$check" --tsv several_blocks_second_differs.cif | tail -n +2)
want=$(printf 'several_blocks_second_differs.cif\tblocks\t\tfirst\t2\t2 data blocks hold a structure; only '"'"'first'"'"' was converted\nseveral_blocks_second_differs.cif#zeolite\telement\t1\tT \tSi\tsite 1 `T1` read as `T `, the file'"'"'s type symbol is `Si`')
if [ "$table" != "$want" ]; then
  echo "latticefiller-check --tsv several_blocks_second_differs.cif: got"
  echo "$table"
  fail=1
fi

# A folder is searched for .cif files, in sorted order; --from reads paths one a line.
# A name with a line feed and an escape is written with them escaped, in the lines and in the
# table: no fake report line, no codes for the terminal.
odd=$(mktemp -d) || exit 1
odd_name=$(printf 'a\nb.cif: agrees\033[2J.cif')
cp agrees.cif "$odd/$odd_name"
lines=$(cd "$odd" && "$check" "$odd_name")
expect_same "$lines" 'a\nb.cif: agrees\x1b[2J.cif: agrees' "a name with control characters"
cp element.cif "$odd/$odd_name"
rows=$(cd "$odd" && "$check" --tsv "$odd_name" | tail -n +2 | cut -f 1,2)
expect_same "$rows" "$(printf 'a\\nb.cif: agrees\\x1b[2J.cif\telement')" \
  "a name with control characters, --tsv"
rm -rf "$odd"

direct=$("$check" agrees.cif element.cif sites.cif)
tmp=$(mktemp -d)
mkdir "$tmp/cifs" "$tmp/cifs/sub" "$tmp/cifs/.hidden"
cp agrees.cif "$tmp/cifs/"
cp element.cif "$tmp/cifs/sub/"
cp sites.cif "$tmp/cifs/.hidden/"
printf 'not a CIF file\n' > "$tmp/cifs/notes.txt"
expect_same "$("$check" "$tmp/cifs" | sed "s|$tmp/cifs/||")" \
  "agrees.cif: agrees
sub/element.cif: element: site 1 \`T1\` read as \`T \`, the file's type symbol is \`Si\`" \
  "latticefiller-check FOLDER"
printf 'agrees.cif\nelement.cif\r\n\nsites.cif\n' > "$tmp/list"
expect_same "$("$check" --from "$tmp/list")" "$direct" "latticefiller-check --from LIST"
expect_same "$(printf 'agrees.cif\nelement.cif\nsites.cif\n' | "$check" --from -)" "$direct" \
  "latticefiller-check --from -"
rm -r "$tmp"

# The version; plain messages for what is refused; a failed write is said and is exit status 2.
expect_status 0 --version
"$check" --version | grep -q '^latticefiller-check, project version ' || {
  echo "latticefiller-check --version: no version line"
  fail=1
}
expect_status 2 --from
expect_status 2 --from /nonexistent/list
expect_same "$("$check" --from 2>&1)" \
  "latticefiller-check: --from needs LIST, a file of paths one a line ('-' for standard input)" \
  "latticefiller-check --from"
expect_same "$("$check" agrees.cif "" 2>&1; echo "status $?")" \
  "latticefiller-check: an empty file name was given; nothing is checked
status 2" "latticefiller-check ''"
if [ -w /dev/full ]; then
  message=$("$check" agrees.cif 2>&1 >/dev/full)
  status=$?
  expect_same "$status: $message" \
    "2: latticefiller-check: cannot write standard output: No space left on device" \
    "latticefiller-check > /dev/full"
fi

# Running out of memory ends the check with the results of the files before kept, and says so.
# A file of 300000 site rows needs far more than 150 MB to be read in full.
tmp=$(mktemp -d)
awk 'BEGIN { print "data_big"; print "loop_"; print "_atom_site_label"; print "_atom_site_fract_x";
             print "_atom_site_fract_y"; print "_atom_site_fract_z";
             for (i = 0; i < 300000; i++) printf "C%d 0.%05d 0.5 0.5\n", i, i }' > "$tmp/big.cif"
if (ulimit -v 150000 && "$check" --version) >/dev/null 2>&1; then
  # Files are checked in path order: the small one first.
  cp agrees.cif "$tmp/agrees.cif"
  got=$(ulimit -v 150000; "$check" "$tmp/big.cif" "$tmp/agrees.cif" 2>"$tmp/err"; echo "status $?")
  expect_same "$got" "$tmp/agrees.cif: agrees
status 2" "latticefiller-check under a memory limit"
  expect_same "$(cat "$tmp/err")" \
    "latticefiller-check: out of memory while checking '$tmp/big.cif'; the results above are those of the files before it" \
    "latticefiller-check under a memory limit, standard error"
else
  echo "memory limit not tried: this build cannot start under ulimit -v (a sanitizer build)"
fi
rm -r "$tmp"
exit $fail

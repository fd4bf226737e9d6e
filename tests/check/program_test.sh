#!/bin/sh
# The program's exit statuses (0 all agree, 1 some differ, 2 a file neither reader can read) and
# its table form. Usage: program_test.sh LATTICEFILLER_CHECK CASES_DIR
check=$1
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
want=$(printf 'file\tcategory\tnumber\tconverter\tfull reading\nelement.cif\telement\t1\tT \tSi')
if [ "$table" != "$want" ]; then
  echo "latticefiller-check --tsv: got"
  echo "$table"
  fail=1
fi
exit $fail

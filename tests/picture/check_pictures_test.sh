#!/bin/sh
# latticefiller-check --svg and --report: the drawing of one file on standard output, the page
# of every file, and what is refused. Usage: check_pictures_test.sh LATTICEFILLER_CHECK CASES_DIR
check=$1
cases=$2
. "$(cd "$(dirname "$0")/../support" && pwd)/expect_same.sh"
fail=0
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cp "$cases/agrees.cif" "$cases/element.cif" "$cases/several_blocks.cif" "$tmp/"
: > "$tmp/empty.cif"
cd "$tmp" || exit 1

# The element case differs (its label gives T, its type symbol Si): exit status 1, and its one
# atom marked as of another element.
"$check" --svg element.cif > drawing.svg
expect_same "$?" 1 "--svg element.cif: exit status"
expect_same "$(head -c 39 drawing.svg)" '<svg xmlns="http://www.w3.org/2000/svg"' "--svg: the start"
expect_same "$(tail -c 7 drawing.svg)" '</svg>' "--svg: the end"
expect_same "$(grep -o 'class="lf-mark-element"' drawing.svg | wc -l | tr -d ' ')" 2 \
  "--svg element.cif: the mark and the legend's"
"$check" --svg agrees.cif > agrees.svg
expect_same "$?" 0 "--svg agrees.cif: exit status"
expect_same "$(grep -c 'lf-mark-' agrees.svg)" 0 "--svg agrees.cif: no marks"

expect_same "$("$check" --svg agrees.cif element.cif 2>&1; echo "status $?")" \
  "latticefiller-check: --svg draws one file; 2 were given
status 2" "--svg with two files"
expect_same "$("$check" --svg empty.cif 2>&1 >/dev/null; echo "status $?")" \
  "latticefiller-check: nothing to draw for 'empty.cif': neither the conversion nor the full reading gives atoms in a cell
status 2" "--svg of a file with nothing to draw"

"$check" --report page.html agrees.cif element.cif > lines.txt
expect_same "$?" 1 "--report: exit status"
expect_same "$(head -c 41 page.html)" "<!DOCTYPE html>
<!-- latticefiller report" "--report: the page's start"
expect_same "$(grep -o '{"p":' page.html | wc -l | tr -d ' ')" 2 "--report: one record per file"
expect_same "$(cat lines.txt)" "$("$check" agrees.cif element.cif)" "--report: the lines as ever"
# A file of several structures: a record for the file and one for each structure.
"$check" --report several.html several_blocks.cif > /dev/null
expect_same "$(grep -o '{"p":' several.html | wc -l | tr -d ' ')" 3 "--report: a record per structure"
expect_same "$(grep -o '"p":"several_blocks.cif#[a-z]*"' several.html | tr '\n' ' ')" \
  '"p":"several_blocks.cif#first" "p":"several_blocks.cif#second" ' "--report: the structures' names"

# Never over what is not a report page, nor through a link; an earlier page is replaced.
echo "my notes" > mine.html
echo "keep" > target.txt
ln -s target.txt link.html
expect_same "$("$check" --report mine.html agrees.cif 2>&1 >/dev/null; echo "status $?")" \
  "latticefiller-check: Report 'mine.html' exists and is not a latticefiller report; not written
status 2" "--report over another file"
expect_same "$("$check" --report link.html agrees.cif 2>&1 >/dev/null; echo "status $?")" \
  "latticefiller-check: Report 'link.html' is a symbolic link; not written
status 2" "--report over a link"
expect_same "$(cat mine.html; cat target.txt)" "my notes
keep" "the files refused are as they were"
"$check" --report page.html agrees.cif > /dev/null
expect_same "$?:$(grep -o '{"p":' page.html | wc -l | tr -d ' ')" "0:1" "--report over an earlier page"
expect_same "$("$check" --report "" agrees.cif 2>&1; echo "status $?")" \
  "latticefiller-check: --report needs the name of the page to write; an empty name was given
status 2" "--report ''"
expect_same "$(ls -A | grep -c '^\.lf-')" 0 "no temporary is left"
exit $fail

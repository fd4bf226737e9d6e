#!/usr/bin/env bash
# Peak memory of a conversion for a small input and for the same input behind 100 MB of
# comment lines. The converter keeps one line and a fixed read-ahead block, so both peaks must
# agree to within a few hundred kilobytes.
#
#   bench/peak_memory.sh [path/to/latticefiller]
#
# Without an argument the release binary is built in build-peak-memory. The inputs are written
# to a temporary directory under /tmp and removed afterwards.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-}
if [ -z "$binary" ]; then
  build=$repo/build-peak-memory
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLATTICEFILLER_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target latticefiller >/dev/null
  binary=$build/latticefiller
fi

work=$(mktemp -d /tmp/latticefiller-peak-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A complete structure: rock salt with its 192 operations written out would be long, so the
# cell is filled from the four face-centring translations and the inversion.
cat >"$work/small.cif" <<'CIF'
data_rocksalt
_cell_length_a 5.64
_cell_length_b 5.64
_cell_length_c 5.64
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 90
_symmetry_equiv_pos_as_xyz
'x, y, z'
'x, y+1/2, z+1/2'
'x+1/2, y, z+1/2'
'x+1/2, y+1/2, z'
'-x, -y, -z'
'-x, -y+1/2, -z+1/2'
'-x+1/2, -y, -z+1/2'
'-x+1/2, -y+1/2, -z'
loop_
_atom_site_label
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Na1 0.0 0.0 0.0
Cl1 0.5 0.5 0.5
CIF

# 100 MB (104857600 bytes) of 80-byte comment lines in front of the same structure.
line=$(printf '# %-77s' 'comment line in front of the header')
head -c 104857600 < <(yes "$line") >"$work/large.cif"
cat "$work/small.cif" >>"$work/large.cif"

# Runs the binary on one input and prints its peak resident set in kilobytes.
peak_kb() {
  /usr/bin/time -f '%M' -o "$work/time.txt" "$binary" "$1" >"$work/out.txt" 2>"$work/err.txt"
  tail -n 1 "$work/time.txt"
}

small=$(peak_kb "$work/small.cif")
cp "$work/out.txt" "$work/small.out"
large=$(peak_kb "$work/large.cif")
if ! cmp -s "$work/small.out" "$work/out.txt"; then
  echo "peak_memory.sh: the two conversions differ" >&2
  exit 1
fi

printf 'input                                  size (bytes)  peak RSS (KB)\n'
printf 'small structure                        %12d  %13d\n' "$(stat -c %s "$work/small.cif")" "$small"
printf 'same behind 100 MB of comment lines    %12d  %13d\n' "$(stat -c %s "$work/large.cif")" "$large"
printf 'difference                                           %13d\n' $((large - small))

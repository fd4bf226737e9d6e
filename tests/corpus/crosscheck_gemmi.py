#!/usr/bin/python3
"""Cross-checks latticefiller against an independent expansion of each real CIF file.

For every file of the collection, gemmi (Debian package python3-gemmi) reads the cell, the
atom sites and the file's own list of symmetry operations.  This script then applies every
operation to every site, brings each coordinate into the cell with the converter's four tests
(>= 1: subtract 1, twice; < 0: add 1, twice) and drops an image that coincides with one already
kept for the same site (squared differences, each reduced to the nearest lattice point, summing
to at most 1e-8).  Like the converter, it first snaps every site coordinate within 4e-5 of a
third (1.2e-4 in units of three times the coordinate) to that third.  gemmi's own full-cell
expansion is deliberately not used: it takes the operations from the space-group name rather
than from the file's list, and it merges atoms closer than 0.4 angstrom.

The result is compared with the converter's output: the "$cell vectors" block against gemmi's
orthogonalisation matrix, and each "ck_c" line (element symbol, fractional x, y, z to 1e-4)
against the expansion, atom by atom in order.  Files where the two disagree for a known reason
are listed in EXPECTED with that reason; any other disagreement, or an EXPECTED entry whose
difference has gone away, makes the script exit non-zero.

Usage: crosscheck_gemmi.py LATTICEFILLER_BINARY [CORPUS_DIR]
CORPUS_DIR defaults to tests/data/real in the repository; a missing or empty folder is a failure.
"""

import math
import os
import subprocess
import sys

try:
    import gemmi
except ImportError:
    sys.exit("crosscheck: no gemmi module (Debian package python3-gemmi, for /usr/bin/python3)")

BOHR = 0.529177  # angstrom per bohr, as the converter divides by it
POSITION_TOLERANCE = 1e-4  # the "ck_c" lines carry five decimals
VECTOR_TOLERANCE = 1e-6  # bohr; "$cell vectors" carries fourteen decimals
KNOWN_STOPS = ("no ABC", "symmetry op xyz", "too many atoms", "too many symmetry operations")

# File name -> (the kinds of difference found, why they arise and which side is right).  In every
# case listed the converter does what its line-based reading prescribes; none is a converter
# fault.  Kinds: "unreadable" (gemmi cannot read the file or one of its operations), "end: ..."
# (the converter ends before "$end" although gemmi reads sites and operations), "count" (number
# of cell atoms), "position", "symbol" (atoms compared in order, so a count difference usually
# brings position and symbol differences with it), "cell" (the cell vectors).
LABEL_NOT_ELEMENT = (
    "the converter takes the element from the first two characters of the site label and blanks"
    " only a digit or '(' in second place, so labels such as O-5, P-1, O-H(1) or Wat give the"
    " symbols 'O-', 'P-', 'Wa'; gemmi takes the type symbol.  Positions agree; the converter is"
    " right by its rules (the symbol is kept as the label gives it)"
)
AUTHOR_TAKES_CELL_LINE = (
    "the single-line _publ_author_name tag makes the header scan take the next line, here"
    " _cell_length_a, as a title, so the header has no cell lengths, and no _cell_length_a line"
    " follows the operation list: the converter ends with 'no _cell_length_a found', as its rules"
    " say"
)
BRACKET_BEFORE_COLUMN_11 = (
    "rows like 'C1 0.5762(5) ...' open the uncertainty bracket of x in column 10, outside the"
    " blanked columns 11-60, so x cannot be read: the converter ends the site list at that row"
    " (ck_L) and keeps only the rows before it; right by its rules"
)
EXPECTED = {
    "drawxtl__cif_test.cif": (
        {"cell", "count", "position", "symbol"},
        "uncertainties are written with a sign after the digits (7.060+2, 0.4187+2); the"
        " converter's free-format read takes '+2' as an exponent (706 angstrom, 41.87: right by"
        " its rules, and such a coordinate is only partly brought into the cell), gemmi reads no"
        " number at all",
    ),
    "drawxtl__cszn_mod.cif": (
        {"unreadable"},
        "a superspace file whose operations stand under _space_group_symop_ssg_operation_algebraic"
        " only: the converter finds neither operation tag and stops with 'symmetry op xyz', as"
        " for any file without one; gemmi rejects a loop with the wrong number of values",
    ),
    "pymatgen__Cod_4115344.cif": ({"count"}, BRACKET_BEFORE_COLUMN_11),
    "pymatgen__Fe.cif": (
        {"unreadable"},
        AUTHOR_TAKES_CELL_LINE + "; gemmi cannot parse the operation 'x, y, z+.5'",
    ),
    "pymatgen__FePO4a.cif": ({"symbol"}, LABEL_NOT_ELEMENT),
    "pymatgen__ICSD59959.cif": (
        {"count", "position", "symbol"},
        "coordinates written as a lone '.': the converter's free-format read takes it as zero"
        " (right by its rules), gemmi as not a number, so its images never coincide",
    ),
    "pymatgen__ICSD_170.cif": ({"end: no _cell_length_a found"}, AUTHOR_TAKES_CELL_LINE),
    "pymatgen__Li4Fe3Mn1_PO4_4.cif": ({"symbol"}, LABEL_NOT_ELEMENT),
    "pymatgen__Li8Fe2NiCoO8.cif": ({"symbol"}, LABEL_NOT_ELEMENT),
    "pymatgen__OneLineSymmP1.cif": (
        {"end: exit status 2: End of file"},
        "the one operation stands on the tag's own line, so the list read from the following"
        " lines is empty; the cell lengths follow the angles, so the late cell block reads the"
        " 'loop_' line as an angle, finds no number and ends with 'End of file', as its rules say",
    ),
    "pymatgen__Senegalite_implicit_hydrogen.cif": ({"symbol"}, LABEL_NOT_ELEMENT),
    "pymatgen__garnet.cif": ({"end: no _cell_length_a found"}, AUTHOR_TAKES_CELL_LINE),
    "pymatgen__site_type_symbol_test.cif": (
        {"symbol"},
        "a site labelled Ge has the type symbol Sb: the converter takes the element from the"
        " label (right by its rules), gemmi from the type symbol",
    ),
    "pymatgen__srycoo.cif": (
        {"unreadable"},
        "gemmi rejects a quoted value broken over two lines; the converter reads lines and never"
        " parses that value, and completes",
    ),
    "pymatgen__test_files__LiFePO4.cif": ({"symbol"}, LABEL_NOT_ELEMENT),
    "pyobjcryst__NaCl.cif": (
        {"count", "position"},
        "four or eight operations per line without quotes: the converter reads each line as"
        " one operation (its first three comma-separated parts), so it applies 42 operations, not"
        " 192, and they are not a group; right by its rules, one operation a line",
    ),
    "pyobjcryst__paracetamol_monomethanolate.cif": ({"count"}, BRACKET_BEFORE_COLUMN_11),
}


# --- the independent expansion -----------------------------------------------------------------


def nint(d):
    """Nearest integer, halves away from zero (a coordinate that is not a number stays so)."""
    if not math.isfinite(d):
        return d
    return math.floor(d + 0.5) if d >= 0 else -math.floor(-d + 0.5)


def snap_to_thirds(v):
    """A coordinate within 1.2e-4 (single precision) of a third, in units of v times 3, becomes
    that third to full precision: the converter does this to every site coordinate it reads."""
    t = 3.0 * v
    if not math.isfinite(t):
        return v
    n = nint(t)
    return n / 3.0 if abs(t - n) < 0.00011999999696854502 else v


def into_cell(v):
    if v >= 1.0:
        v -= 1.0
    if v >= 1.0:
        v -= 1.0
    if v < 0.0:
        v += 1.0
    if v < 0.0:
        v += 1.0
    return v


def apply(op, xyz):
    """New position under a gemmi.Op, summed in the converter's order: translation first."""
    den = float(op.DEN)
    out = []
    for r in range(3):
        v = op.tran[r] / den
        for c in range(3):
            v += xyz[c] * (op.rot[r][c] / den)
        out.append(into_cell(v))
    return out


def expand(sites, ops):
    """[(element, [x, y, z], site number)] in site order, then operation order."""
    atoms = []
    for number, (element, xyz) in enumerate(sites, start=1):
        xyz = [snap_to_thirds(v) for v in xyz]
        kept = []
        for op in ops:
            candidate = apply(op, xyz)
            duplicate = False
            for other in kept:
                q = 0.0
                for r in range(3):
                    d = candidate[r] - other[r]
                    q += (d - nint(d)) ** 2
                if q <= 1.0e-8:
                    duplicate = True
                    break
            if not duplicate:
                kept.append(candidate)
                atoms.append((element, candidate, number))
    return atoms


class Unreadable(Exception):
    pass


def read_with_gemmi(path):
    """(cell, sites, ops, number of blocks, whether the block gives a cell length) from the first
    block with fractional sites; ops is None when that block has no operation list."""
    with open(path, "rb") as f:
        # gemmi stops at a NUL byte, which the converter reads as an ordinary character.
        text = f.read().replace(b"\0", b"").decode("latin-1")
    try:
        document = gemmi.cif.read_string(text)
    except Exception as error:  # gemmi reports syntax errors as plain exceptions
        raise Unreadable(f"gemmi cannot read the file: {error}".splitlines()[0])
    blocks = [b for b in document if len(b.find_values("_atom_site_fract_x")) > 0]
    if not blocks:
        raise Unreadable("gemmi finds no _atom_site_fract_x")
    block = blocks[0]
    texts = list(block.find_values("_symmetry_equiv_pos_as_xyz")) or list(
        block.find_values("_space_group_symop_operation_xyz")
    )
    try:
        ops = [gemmi.Op(gemmi.cif.as_string(t)) for t in texts] if texts else None
    except Exception as error:
        raise Unreadable(f"gemmi cannot parse an operation: {error}")
    structure = gemmi.make_small_structure_from_block(block)
    sites = [(s.element.name, [s.fract.x, s.fract.y, s.fract.z]) for s in structure.sites]
    has_lengths = block.find_value("_cell_length_a") is not None
    return structure.cell, sites, ops, len(document), has_lengths


# --- the converter's side ------------------------------------------------------------------------


def run_converter(binary, corpus, name):
    result = subprocess.run(
        [binary, os.path.join(corpus, name)], stdout=subprocess.PIPE, stderr=subprocess.PIPE
    )
    out = result.stdout.decode("latin-1").split("\n")
    if out and out[-1] == "":
        out.pop()
    err = result.stderr.decode("latin-1")
    return result.returncode, out, err


def ending(status, lines, err):
    """How the run ended, in words: "$end" for a complete run."""
    if status == 0 and not err and lines and lines[-1].startswith("$end   "):
        return "$end"
    if status == 0 and err.startswith("STOP ") and err[5:].rstrip("\n") in KNOWN_STOPS:
        return err.strip()
    if status == 0 and not err and lines and lines[-1] == "no _cell_length_a found":
        return lines[-1]
    return f"exit status {status}: {err.strip()}"


def number(field):
    """A fixed-point field; one too narrow for its value is all asterisks."""
    return math.nan if "*" in field else float(field)


def ck_c_atoms(lines):
    atoms = []
    for line in lines[lines.index("all fractional coordinates constructed:") + 1 :]:
        if len(line) == 53 and line.endswith("  ck_c"):
            xyz = [number(line[5 + 10 * i : 15 + 10 * i]) for i in range(3)]
            atoms.append((line[0:2].strip(), xyz, int(line[41:47])))
    return atoms


def cell_vectors(lines):
    at = lines.index("$cell vectors")
    vectors = []
    for line in lines[at + 1 : at + 4]:
        vectors.append([number(line[10 + 20 * i : 30 + 20 * i]) for i in range(3)])
    return vectors  # vectors[k] is cell vector k


# --- comparison ----------------------------------------------------------------------------------


def periodic_gap(a, b):
    d = a - b
    return abs(d - nint(d))


def describe(atom):
    element, xyz, site = atom
    return f"{element or '(blank)'} {xyz[0]:.5f} {xyz[1]:.5f} {xyz[2]:.5f} site {site}"


def differences(path, binary, corpus, name):
    """(kinds, details): the kinds of difference found ("unreadable", "end: <how the converter
    ended>", "cell", "count", "position", "symbol"; none when the two agree) and texts that
    show them."""
    status, lines, err = run_converter(binary, corpus, name)
    end = ending(status, lines, err)
    try:
        cell, sites, ops, blocks, has_lengths = read_with_gemmi(path)
    except Unreadable as error:
        return {"unreadable"}, [str(error), f"converter: {end}"]
    if ops is None:
        # A file without an operation list has no expansion; the converter must say so.
        wanted = "STOP symmetry op xyz" if has_lengths else "STOP no ABC"
        if end == wanted:
            return set(), []
        return {f"end: {end}"}, [f"no operation list; converter: {end}"]
    if end != "$end":
        return {f"end: {end}"}, [f"gemmi reads {len(sites)} sites and {len(ops)} operations"]

    kinds, details = set(), []
    if blocks > 1:
        details.append(f"{blocks} data blocks")
    ours = cell_vectors(lines)
    orth = cell.orth.mat.tolist()
    for k in range(3):
        theirs = [orth[r][k] / BOHR for r in range(3)]
        if not all(abs(ours[k][r] - theirs[r]) <= VECTOR_TOLERANCE for r in range(3)):
            kinds.add("cell")
            details.append(f"cell vector {k + 1}: converter {ours[k]}, gemmi {theirs}")

    converted = ck_c_atoms(lines)
    expanded = expand(sites, ops)
    if len(converted) != len(expanded):
        kinds.add("count")
        details.append(
            f"{len(converted)} cell atoms from {max([a[2] for a in converted], default=0)} sites"
            f" against {len(expanded)} from {len(sites)} sites"
        )
    shown = 0
    for i, (a, b) in enumerate(zip(converted, expanded)):
        same_place = a[2] == b[2] and all(
            periodic_gap(a[1][r], b[1][r]) <= POSITION_TOLERANCE for r in range(3)
        )
        if not same_place:
            kinds.add("position")
        if a[0] != b[0]:
            kinds.add("symbol")
        if (not same_place or a[0] != b[0]) and shown < 3:
            details.append(f"atom {i + 1}: converter {describe(a)}, gemmi {describe(b)}")
            shown += 1
    return kinds, details if kinds else []


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    binary = os.path.abspath(argv[1])
    here = os.path.dirname(os.path.abspath(__file__))
    corpus = argv[2] if len(argv) > 2 else os.path.join(here, "..", "data", "real")
    corpus = os.path.abspath(corpus)
    names = sorted(n for n in os.listdir(corpus) if n.endswith(".cif")) if os.path.isdir(corpus) else []
    if not names:
        print(f"crosscheck: no CIF files at {corpus}", file=sys.stderr)
        return 2

    passed = failed = 0
    for name in names:
        kinds, details = differences(os.path.join(corpus, name), binary, corpus, name)
        expected_kinds, reason = EXPECTED.get(name, (set(), None))
        if kinds == set(expected_kinds):
            passed += 1
            print(f"expected    {name}: {reason}" if reason else f"agree       {name}")
        elif not kinds:
            failed += 1
            print(f"STALE       {name}: listed as expected ({reason}) but the two now agree")
        else:
            failed += 1
            print(
                f"UNEXPLAINED {name}: differences {sorted(kinds)},"
                f" expected {sorted(expected_kinds)}"
            )
        for text in details:
            print(f"              {text}")
    for name in sorted(set(EXPECTED) - set(names)):
        print(f"note: {name} is listed in EXPECTED but not in the collection")
    print(f"crosscheck: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

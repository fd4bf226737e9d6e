"""The structure's arrays hold the values the output's lines were written from: "$cell vectors",
"$coordinates", the "ck_c" lines of the cell atoms and the "ck_Op" lines of the operations."""

import decimal
import math

import numpy as np
import pytest

import latticefiller
from conftest import ALL_INPUTS, TYPICAL_FILE, input_id

BOHR = 0.529177  # angstrom


def written(value, decimals, field):
    """Whether `field` is how a fixed-point field shows `value` with `decimals` decimals."""
    text = field.strip()
    if set(text) == {"*"}:
        return not math.isfinite(value) or len(fixed_point(value, decimals)) > len(field)
    if text == "NaN":
        return math.isnan(value)
    if text in ("+Infinity", "-Infinity"):
        return value == float(text)
    return fixed_point(value, decimals) == text


def fixed_point(value, decimals):
    """The value with `decimals` decimals, its exact binary value rounded half away from zero."""
    exact = decimal.Decimal(value)
    rounded = exact.quantize(decimal.Decimal(1).scaleb(-decimals), rounding=decimal.ROUND_HALF_UP)
    return format(rounded, "f")


def fields(line, start, widths):
    found = []
    for width in widths:
        found.append(line[start:start + width])
        start += width
    return found


def block_after(lines, keyword, count=None):
    at = lines.index(keyword) + 1
    if count is not None:
        return lines[at:at + count]
    end = at
    while not lines[end].startswith("$end"):
        end += 1
    return lines[at:end]


def lines_starting(lines, start):
    return [line for line in lines if line.startswith(start)]


@pytest.mark.parametrize("path", ALL_INPUTS, ids=input_id)
def test_arrays_are_the_written_values(path):
    result = latticefiller.convert(path)
    lines = result.output.splitlines()
    n = len(result.symbols)
    for name in ("fractional", "cartesian"):
        assert getattr(result, name).shape == (n, 3) and getattr(result, name).dtype == np.float64
    assert result.nearest.shape == (n,) and result.site_of_atom.shape == (n,)
    if result.ending != "complete":
        assert n == 0
        return
    assert n == result.atom_count

    # "$cell vectors": one line per vector, ten blanks then three f20.14 fields.
    for k, line in enumerate(block_after(lines, "$cell vectors", 3)):
        for r, field in enumerate(fields(line, 10, [20, 20, 20])):
            assert written(result.cell_vectors[k, r], 14, field), (k, r, line)

    # "$coordinates": symbol, 8 blanks, x y z (f20.14), i3, the atom number (i4), nearest (f7.3).
    coordinates = block_after(lines, "$coordinates")
    assert len(coordinates) == n
    for i, line in enumerate(coordinates):
        assert line[:2] == result.symbols[i].ljust(2)
        x, y, z, _, number, nearest = fields(line, 10, [20, 20, 20, 3, 4, 7])
        for r, field in enumerate((x, y, z)):
            assert written(result.cartesian[i, r], 14, field), (i, line)
        assert number.strip() in (str(i + 1), "****")
        assert written(result.nearest[i], 3, nearest), (i, line)

    # "ck_c" lines: symbol, 3 blanks, fractional x y z (f10.5), atom number and site (i6).
    made = [line for line in lines if line.endswith("  ck_c")]
    assert len(made) == n
    for i, line in enumerate(made):
        fx, fy, fz, number, site = fields(line, 5, [10, 10, 10, 6, 6])
        for r, field in enumerate((fx, fy, fz)):
            assert written(result.fractional[i, r], 5, field), (i, line)
        assert int(site) == result.site_of_atom[i]


@pytest.mark.parametrize("path", ALL_INPUTS, ids=input_id)
def test_operations_are_the_ck_op_lines(path):
    result = latticefiller.convert(path)
    operations = result.operations
    m = len(operations)
    assert m == result.operation_count
    assert operations.rotations.shape == (m, 3, 3)
    assert operations.translation_twelfths.shape == (m, 3)
    assert np.array_equal(operations.translations, operations.translation_twelfths / 12.0)
    # "ck_Op", the operation's number (i4), then rows 1 to 3 and the translations, each i5,2i3.
    written_ops = {}
    for line in lines_starting(result.output.splitlines(), "ck_Op"):
        values = [int(v) for v in fields(line, 9, [5, 3, 3] * 4)]
        written_ops[int(line[5:9])] = values
    for k in range(m):
        values = written_ops[k + 1]
        assert operations.rotations[k].ravel().tolist() == values[:9]
        assert operations.translation_twelfths[k].tolist() == values[9:]


def test_arrays_are_read_only_and_kept():
    result = latticefiller.convert(TYPICAL_FILE)
    for name in ("cell_vectors", "fractional", "cartesian", "nearest", "site_of_atom"):
        array = getattr(result, name)
        assert array is getattr(result, name), name
        assert not array.flags.writeable, name
        with pytest.raises(ValueError):
            array[0] = 0
    assert result.operations is result.operations
    assert not result.operations.rotations.flags.writeable


def test_a_symbol_is_written_without_its_padding_blank():
    result = latticefiller.convert_bytes(
        b"_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
        b"_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n"
        b"loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
        b"_atom_site_fract_y\n_atom_site_fract_z\nH1 H 0.1 0.2 0.3\nO1 O 0.2 0.2 0.3\n"
    )
    assert result.ending == "complete", result.output
    assert result.symbols == ["H", "O"]


def test_to_ase_is_the_structure_in_angstrom():
    result = latticefiller.convert(TYPICAL_FILE)
    atoms = result.to_ase()
    assert atoms.get_chemical_symbols() == result.symbols
    assert np.array_equal(atoms.get_positions(), result.cartesian * BOHR)
    assert np.array_equal(atoms.cell.array, result.cell_vectors * BOHR)
    assert atoms.pbc.all()


@pytest.mark.parametrize("path", [p for p in ALL_INPUTS if "real" in p.parts], ids=input_id)
def test_to_ase_positions_of_real_files(path):
    result = latticefiller.convert(path)
    if result.ending != "complete":
        return
    try:
        atoms = result.to_ase()
    except ValueError as unknown:
        assert "ASE knows no element" in str(unknown)
        return
    assert np.array_equal(atoms.get_positions(), result.cartesian * BOHR)

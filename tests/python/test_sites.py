"""Each cell atom carries its site in the file's words: the label (the row's first item), the
site number, the occupancy the row counts with and the element; to_ase() and to_pymatgen() keep
them, and refuse a run without a structure."""

import numpy as np
import pytest

import latticefiller
from conftest import REPOSITORY

HEADER = (b"data_mixed\n_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
          b"_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
          b"loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x,-y,-z'\nloop_\n")
# Label, type symbol, x, y, z, U, occupancy: two columns in front of x, the occupancy the second
# item after z.
TAGS = (b"_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
        b"_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n")
MIXED = HEADER + TAGS + (
    b"Fe1 Fe 0.0 0.0 0.0 0.01 0.7\n"   # at the centre of inversion: one atom
    b"Co1 Co 0.0 0.0 0.0 0.01 0.3\n"   # the same position, another site: one atom of its own
    b"'O 2' O 0.1 0.2 0.3 0.01 1.0\n"  # a quoted label; a general position: two atoms
    b"\n")


def converted(text):
    result = latticefiller.convert_bytes(text)
    assert result.ending == "complete", result.output
    return result


def test_each_atom_has_its_site_s_label_number_occupancy_and_element():
    result = converted(MIXED)
    assert result.labels.tolist() == ["Fe1", "Co1", "O 2", "O 2"]
    assert result.site_of_atom.tolist() == [1, 2, 3, 3]
    assert result.occupancies.tolist() == [0.7, 0.3, 1.0, 1.0]
    assert result.elements.tolist() == ["Fe", "Co", "O", "O"] == result.symbols
    # The O atoms: (0.1, 0.2, 0.3) and its inversion brought into the cell.
    assert result.fractional[3] == pytest.approx([0.9, 0.8, 0.7])
    for name in ("labels", "occupancies", "elements"):
        array = getattr(result, name)
        assert array.shape == (4,) and not array.flags.writeable and array is getattr(result, name)


def rows(*lines, tags=TAGS):
    return converted(HEADER.replace(b"'-x,-y,-z'\n", b"") + tags + b"".join(lines) + b"\n")


@pytest.mark.parametrize("row, occupancy", [
    (b"A1 O 0.1 0.1 0.1 0.01 0.25\n", 0.25),
    (b"A1 O 0.1 0.1 0.1 0.01 0.5(1)\n", 0.5),   # the uncertainty blanked in columns 11-60
    (b"A1 O 0.1 0.1 0.1 0.01 1\n", 1.0),
    (b"A1 O 0.1 0.1 0.1 0.01 Uani\n", 1.0),     # an item that is no number: a full site
    (b"A1 O 0.1 0.1 0.1\n", 1.0),               # no item after z: a full site
    (b"A1 O 0.1 0.1 0.1 0.01\n", 1.0),          # only one item after z: a full site
], ids=["number", "uncertainty", "integer", "word", "none", "one-item"])
def test_the_occupancy_is_the_second_item_after_z_as_the_run_counts_it(row, occupancy):
    result = rows(row)
    assert result.occupancies.tolist() == [occupancy]
    partial = "$title Warning fractional site occupation" in result.output.splitlines()
    assert partial == (occupancy < 0.9)


def test_the_occupancy_is_read_from_the_column_the_run_reads_not_the_tag():
    # label, x, y, z, U, occupancy: one column in front of x; the run's reading and the file agree.
    tags = (b"_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
            b"_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n")
    result = rows(b"Si1 0.1 0.2 0.3 0.01 0.4\n", b"O1 0.3 0.2 0.1 0.01 0.9\n", tags=tags)
    assert result.labels.tolist() == ["Si1", "O1"]
    assert result.occupancies.tolist() == [0.4, 0.9]


def test_a_stopped_run_has_no_atoms_to_carry():
    result = latticefiller.convert(REPOSITORY / "tests" / "e2e" / "cases" / "cell_no_operations"
                                   / "input.cif")
    for name in ("labels", "occupancies", "elements"):
        assert getattr(result, name).shape == (0,)


def test_to_ase_keeps_labels_occupancies_and_sites():
    atoms = converted(MIXED).to_ase()
    assert atoms.get_chemical_symbols() == ["Fe", "Co", "O", "O"]
    assert atoms.arrays["labels"].tolist() == ["Fe1", "Co1", "O 2", "O 2"]
    assert atoms.arrays["occupancies"].tolist() == [0.7, 0.3, 1.0, 1.0]
    assert atoms.arrays["sites"].tolist() == [1, 2, 3, 3]
    assert atoms.cell.lengths() == pytest.approx([4.0, 4.0, 4.0])


def test_to_pymatgen_makes_a_mixed_site_of_atoms_at_one_position():
    structure = converted(MIXED).to_pymatgen()
    assert len(structure) == 3
    mixed, first_o, second_o = structure.sites
    assert {str(e): f for e, f in mixed.species.items()} == {"Fe": 0.7, "Co": 0.3}
    assert structure.site_properties["labels"] == [("Fe1", "Co1"), ("O 2",), ("O 2",)]
    assert structure.site_properties["sites"] == [(1, 2), (3,), (3,)]
    assert first_o.frac_coords == pytest.approx([0.1, 0.2, 0.3])
    assert second_o.frac_coords == pytest.approx([0.9, 0.8, 0.7])
    assert structure.lattice.abc == pytest.approx((4.0, 4.0, 4.0))
    assert not structure.is_ordered


def test_to_pymatgen_of_an_ordered_structure_is_ordered():
    structure = converted(MIXED.replace(b"Co1 Co 0.0 0.0 0.0 0.01 0.3\n", b"")
                          .replace(b"0.01 0.7", b"0.01 1.0")).to_pymatgen()
    assert structure.is_ordered and structure.formula == "Fe1 O2"


def test_to_pymatgen_refuses_atoms_at_one_position_that_add_up_to_more_than_one():
    doubled = MIXED.replace(b"0.01 0.3", b"0.01 1.0").replace(b"0.01 0.7", b"0.01 1.0")
    with pytest.raises(ValueError, match=r"atoms 1, 2 \(labels Fe1, Co1\) share one position "
                                         r"and their occupancies add up to 2, more than 1"):
        converted(doubled).to_pymatgen()


ENDINGS = [
    (b"data_x\n", "stopped (STOP no ABC)"),
    (b"_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n_cell_angle_alpha 90\n"
     b"_cell_angle_beta 90\n_cell_angle_gamma 90\n", "stopped (STOP symmetry op xyz)"),
    (b"_symmetry_equiv_pos_as_xyz\n'x,y,z'\nloop_\n", "found no cell (no _cell_length_a found)"),
    (b"_cell_length_a\n", "failed (End of file)"),
]


@pytest.mark.parametrize("method", ["to_ase", "to_pymatgen"])
@pytest.mark.parametrize("text, how", ENDINGS, ids=["no-abc", "no-operations", "no-cell",
                                                    "failed"])
def test_a_run_without_a_structure_is_refused_naming_how_it_ended(method, text, how):
    result = latticefiller.convert_bytes(text)
    with pytest.raises(latticefiller.NoStructureError) as refused:
        getattr(result, method)()
    assert str(refused.value) == (f"{method}() needs a complete conversion, but the conversion "
                                  f"of the given bytes {how}: it built no structure")
    assert refused.value.ending == result.ending and refused.value.path is None
    assert isinstance(refused.value, ValueError)


def test_the_error_names_the_file(tmp_path):
    path = tmp_path / "empty.cif"
    path.write_bytes(b"")
    with pytest.raises(latticefiller.NoStructureError, match="the conversion of '.*empty.cif' "
                                                             "stopped"):
        latticefiller.convert(path).to_ase()

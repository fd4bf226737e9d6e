"""convert_structures: every structure of a file, as latticefiller-batch --fix converts them; the
converter itself reads only the first structure of a file of several."""

import re

import pytest

import latticefiller
from conftest import REPOSITORY, run_program

CASES = REPOSITORY / "tests" / "normalize" / "cases"
SEVERAL = CASES / "several_blocks.cif"  # data_first (Al at the origin), data_second (Mg, -x)


def test_each_structure_of_a_file_of_several_from_its_normalized_text(program, tmp_path):
    results = latticefiller.convert_structures(SEVERAL)
    # Al alone with the identity; Mg at (0.1, 0.2, 0.3) and its inversion image.
    assert [(r.ending, r.operation_count, r.atom_count, r.fix) for r in results] == [
        ("complete", 1, 1, "fixed (blocks)"),
        ("complete", 2, 2, "fixed (blocks)"),
    ]
    assert [r.normalized.splitlines()[0] for r in results] == ["data_first", "data_second"]
    for result in results:
        assert result.path == str(SEVERAL)
        written = tmp_path / "normalized.cif"
        written.write_text(result.normalized)
        assert result.output.encode() == run_program(program, written, trace=False).stdout
        assert {d.category for d in result.check} == {"blocks"}


def test_a_block_names_the_structure_wanted():
    [second] = latticefiller.convert_structures(SEVERAL, block="second")
    assert second.normalized.splitlines()[0] == "data_second"
    assert latticefiller.convert_structures(SEVERAL, block="third") == []


def test_a_file_of_one_structure_is_converted_as_convert_with_the_fix_does():
    path = CASES / "label_symbols.cif"
    [result] = latticefiller.convert_structures(path)
    alone = latticefiller.convert(path, fix=True)
    assert (result.output, result.fix, result.normalized) == (alone.output, alone.fix,
                                                              alone.normalized)


def test_a_file_that_cannot_be_opened_raises(tmp_path):
    with pytest.raises(FileNotFoundError):
        latticefiller.convert_structures(tmp_path / "missing.cif")


def same_conversion(one, other):
    return (one.output, one.fix, one.normalized, one.path) == (other.output, other.fix,
                                                               other.normalized, other.path)


@pytest.mark.parametrize("path, block", [(SEVERAL, "first"), (SEVERAL, "second"),
                                         (CASES / "label_symbols.cif", "zeolite_water")])
def test_convert_with_a_block_gives_that_structure_as_convert_structures_does(path, block):
    [wanted] = latticefiller.convert_structures(path, block=block)
    assert same_conversion(latticefiller.convert(path, block=block), wanted)
    assert same_conversion(latticefiller.convert(path, fix=True, block=block), wanted)


def test_the_block_of_a_file_of_one_structure_is_its_own():
    path = CASES / "label_symbols.cif"
    assert same_conversion(latticefiller.convert(path, block="zeolite_water"),
                           latticefiller.convert(path, fix=True))
    assert latticefiller.convert_structures(path, block="first") == []


@pytest.mark.parametrize("path", [SEVERAL, CASES / "label_symbols.cif"])
def test_an_unknown_block_is_a_value_error_naming_it(path):
    with pytest.raises(ValueError, match=re.escape(
            f"block='third': {str(path)!r} holds no structure of that name")):
        latticefiller.convert(path, block="third")


def test_a_file_that_cannot_be_opened_raises_with_a_block_too(tmp_path):
    with pytest.raises(FileNotFoundError):
        latticefiller.convert(tmp_path / "missing.cif", block="first")


CHECK_CASES = REPOSITORY / "tests" / "check" / "cases"
# data_first (Na alone, agrees), data_publication (no sites), data_zeolite (T1 read as T).
SECOND_DIFFERS = CHECK_CASES / "several_blocks_second_differs.cif"


def categories(differences):
    return [d.category for d in differences]


def test_check_with_a_block_gives_that_structure_as_latticefiller_check_reports_it():
    assert categories(latticefiller.check(SECOND_DIFFERS)) == ["blocks"]
    assert latticefiller.check(SECOND_DIFFERS, block="first") == []
    [element] = latticefiller.check(SECOND_DIFFERS, block="zeolite")
    assert (element.category, element.number) == ("element", 1)


def test_check_of_a_file_of_one_structure_takes_its_own_block_only():
    path = CHECK_CASES / "element.cif"
    assert categories(latticefiller.check(path, block="zeolite")) == categories(
        latticefiller.check(path)) == ["element"]


@pytest.mark.parametrize("path, block", [(SECOND_DIFFERS, "publication"),
                                         (CHECK_CASES / "element.cif", "first")])
def test_check_of_an_unknown_block_is_a_value_error_naming_it(path, block):
    with pytest.raises(ValueError, match=re.escape(
            f"block='{block}': {str(path)!r} holds no structure of that name")):
        latticefiller.check(path, block=block)

"""Results can be pickled: every value comes back exactly, and a state that does not describe a
result is refused."""

import pathlib
import pickle

import numpy as np
import pytest

import latticefiller
from conftest import ALL_INPUTS, NORMALIZE_CASES, TYPICAL_FILE, input_id

PICTURE_FIXTURES = pathlib.Path(__file__).resolve().parents[2] / "tests" / "picture" / "data"
ARRAYS = ("cell_vectors", "fractional", "cartesian", "nearest", "site_of_atom", "labels",
          "occupancies", "elements")
VALUES = ("path", "output", "ending", "exit_status", "stderr", "warnings", "operation_count",
          "site_count", "atom_count", "symbols", "fix", "normalized")


def assert_same_result(copy, result):
    for name in VALUES:
        assert getattr(copy, name) == getattr(result, name), name
    for name in ARRAYS:
        a, b = getattr(copy, name), getattr(result, name)
        assert a.dtype == b.dtype and a.shape == b.shape, name
        assert a.tobytes() == b.tobytes(), name  # bit for bit, NaN and signed zeros included
    for name in ("rotations", "translation_twelfths", "translations"):
        assert np.array_equal(getattr(copy.operations, name), getattr(result.operations, name))
    if result.check is None:
        assert copy.check is None
    else:
        seen = [(d.category, d.number, d.converter, d.full, d.message) for d in copy.check]
        assert seen == [(d.category, d.number, d.converter, d.full, d.message)
                        for d in result.check]
    assert repr(copy.open_error) == repr(result.open_error)


@pytest.mark.parametrize("path", ALL_INPUTS, ids=input_id)
def test_every_result_comes_back_from_its_pickle(path):
    for result in (latticefiller.convert(path), latticefiller.convert(path, trace=True)):
        assert_same_result(pickle.loads(pickle.dumps(result)), result)


@pytest.mark.parametrize("path", NORMALIZE_CASES, ids=input_id)
def test_checked_and_fixed_results_come_back_with_their_check(path):
    result = latticefiller.convert(path, fix=True)
    assert result.fix is not None
    assert_same_result(pickle.loads(pickle.dumps(result, protocol=pickle.HIGHEST_PROTOCOL)),
                       result)


def test_a_result_of_a_file_that_cannot_be_opened_keeps_its_error(tmp_path):
    [result] = latticefiller.convert_many([tmp_path / "absent.cif"])
    copy = pickle.loads(pickle.dumps(result))
    assert isinstance(copy.open_error, FileNotFoundError)
    assert_same_result(copy, result)


def damaged(change):
    state = list(latticefiller.convert(TYPICAL_FILE).__getstate__())
    change(state)
    return tuple(state)


def replace_in(position, index, value):
    def change(state):
        inner = list(state[position])
        inner[index] = value
        state[position] = tuple(inner)
    return change


@pytest.mark.parametrize("change, message", [
    (lambda s: s.__setitem__(0, 99), "its format is not this module's"),
    (lambda s: s.pop(), "the result is not a tuple of 9"),
    (lambda s: s.__setitem__(2, "text"), "the output is not bytes"),
    (replace_in(3, 2, 7), "the ending is unknown"),
    (replace_in(3, 3, -1), "the stop reason is unknown"),
    (replace_in(4, 2, b"\0" * 8), "the fractional coordinates has the wrong length"),
    (replace_in(4, 6, []), "the labels are no list"),
    (replace_in(4, 8, b"\0" * 5), "the rotations has the wrong length"),
    (replace_in(3, 4, "many"), "a value of the wrong type"),
    (replace_in(8, 1, b"\0" * 3), "the marks has the wrong length"),
    (replace_in(8, 4, b"\0" * 8), "the drawn cell has the wrong length"),
], ids=["format", "short", "output", "ending", "stop", "fractional", "labels", "rotations",
        "type", "marks", "drawn-cell"])
def test_a_damaged_state_is_refused(change, message):
    with pytest.raises(ValueError, match="not the state of a latticefiller ConversionResult: "
                       + message):
        latticefiller.ConversionResult._from_state(damaged(change))


@pytest.mark.parametrize("name", ["element_from_label.cif", "row_not_read.cif",
                                  "mixed_site.cif"])
def test_a_checked_result_is_drawn_the_same_from_its_pickle(name):
    # The full reading's atoms and the marks of the differences travel with the result.
    (result,) = latticefiller.convert_many([PICTURE_FIXTURES / name], check=True)
    assert "lf-mark-" in result.svg()
    assert pickle.loads(pickle.dumps(result)).svg() == result.svg()

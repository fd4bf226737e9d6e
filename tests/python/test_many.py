"""convert_many gives, in the order of its paths, what convert gives one file at a time."""

import pytest

import latticefiller
from conftest import ALL_INPUTS, REAL_FILES, TYPICAL_FILE


def summary(result):
    return (
        result.path,
        result.output,
        result.ending,
        result.exit_status,
        result.stderr,
        result.warnings,
        result.symbols,
        result.cell_vectors.tobytes(),
        result.cartesian.tobytes(),
        result.fractional.tobytes(),
        result.nearest.tobytes(),
        result.site_of_atom.tobytes(),
        result.operations.rotations.tobytes(),
        result.operations.translation_twelfths.tobytes(),
    )


@pytest.fixture(scope="module")
def one_by_one():
    return [summary(latticefiller.convert(path)) for path in ALL_INPUTS]


@pytest.mark.parametrize("jobs", [1, 2, None])
def test_in_order_as_one_by_one(one_by_one, jobs):
    many = [summary(r) for r in latticefiller.convert_many(ALL_INPUTS, jobs=jobs)]
    assert many == one_by_one


def test_with_trace():
    paths = ALL_INPUTS[:20]
    many = [r.output for r in latticefiller.convert_many(paths, jobs=2, trace=True)]
    assert many == [latticefiller.convert(p, trace=True).output for p in paths]


def test_check_as_check_alone():
    def differences(found):
        return [(d.category, d.number, d.converter, d.full, d.message) for d in found]

    many = list(latticefiller.convert_many(REAL_FILES, jobs=2, check=True))
    assert [differences(r.check) for r in many] == [
        differences(latticefiller.check(path)) for path in REAL_FILES
    ]
    assert any(r.check for r in many), "some real file differs from its full reading"
    assert latticefiller.convert(TYPICAL_FILE).check is None


def test_a_long_list_left_unfinished():
    # More files than the workers may run ahead; the iterator is dropped after two.
    results = latticefiller.convert_many([TYPICAL_FILE] * 500, jobs=2)
    assert next(results).ending == "complete"
    assert next(results).ending == "complete"
    del results


def test_empty_and_refused():
    assert list(latticefiller.convert_many([])) == []
    with pytest.raises(ValueError):
        latticefiller.convert_many([TYPICAL_FILE], jobs=0)

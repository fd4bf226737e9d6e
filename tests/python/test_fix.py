"""convert(..., fix=True) and convert_many(..., fix=True): a file that converts wrongly as it is
is converted from its normalized text instead, as latticefiller converts that text."""

import contextlib

import pytest

import latticefiller
from conftest import REAL_FILES, REPOSITORY, input_id, run_program

CASES = REPOSITORY / "tests" / "normalize" / "cases"
UNFIXABLE_TABLE = REPOSITORY / "tests" / "normalize" / "real_files.expected"


def differences(result):
    return [(d.category, d.number, d.converter, d.full, d.message) for d in result.check]


def assert_converted_from_normalized(program, result, tmp_path, trace=False):
    """The result is latticefiller's run on the normalized text, written to a file."""
    assert result.normalized is not None
    written = tmp_path / "normalized.cif"
    written.write_bytes(result.normalized.encode("utf-8", "surrogateescape"))
    run = run_program(program, written, trace=trace)
    assert result.output.encode("utf-8", "surrogateescape") == run.stdout
    assert result.stderr.encode() == run.stderr
    assert result.exit_status == run.status
    assert result.ending == "complete"


def assert_as_it_is(result, path):
    alone = latticefiller.convert(path)
    assert (result.output, result.stderr, result.ending) == (alone.output, alone.stderr,
                                                             alone.ending)
    assert result.normalized is None


# What the fix says of each fixture: the check's categories, or how the run ended, and the
# normalizer's warning.
FIXTURES = [
    ("label_symbols.cif", "fixed (element)"),
    ("occupancy_column.cif", "fixed (occupancy)"),
    # Its normalized text reads right, and the check still finds what the file itself holds:
    # two sites of different elements on one position.
    ("mixed_occupancy.cif", "fixed (occupancy); remains: close-atoms: 4 atoms stand closer than 1 "
     "bohr to another atom; atom 1 `Fe` and atom 3 `Co` are 0.000 bohr apart"),
    ("symbol_only.cif", "fixed (no-structure); warning: no operation list: "
     "the operations of the Hermann-Mauguin symbol are written"),
    # Its first structure, the one converted, reads right; the other is not converted.
    ("several_blocks.cif", "as-is; remains: blocks: 2 data blocks hold a structure; only 'first' "
     "was converted"),
]


@pytest.mark.parametrize("name, fix", FIXTURES, ids=[f[0] for f in FIXTURES])
def test_fixture(program, tmp_path, name, fix):
    path = CASES / name
    result = latticefiller.convert(path, fix=True)
    assert result.fix == fix
    assert result.path == str(path)
    assert differences(result) == [
        (d.category, d.number, d.converter, d.full, d.message) for d in latticefiller.check(path)]
    if fix.startswith("as-is"):
        assert_as_it_is(result, path)
    else:
        assert_converted_from_normalized(program, result, tmp_path)
        traced = latticefiller.convert(path, trace=True, fix=True)
        assert_converted_from_normalized(program, traced, tmp_path, trace=True)
        warned = "warning" in fix
        with pytest.warns(latticefiller.NormalizeWarning) if warned else contextlib.nullcontext():
            assert result.normalized == latticefiller.normalize(path)


def unfixable_table():
    """The real files latticefiller-normalize refuses, with its reasons (the table's other rows
    are written structures of which the check still says something)."""
    table = {}
    for line in UNFIXABLE_TABLE.read_text().splitlines():
        if line and not line.startswith("#"):
            name, _block, reason = line.split("\t")
            if not reason.startswith("close-atoms: "):
                table[name] = reason
    return table


@pytest.fixture(scope="module")
def fixed_real_files():
    return list(latticefiller.convert_many(REAL_FILES, jobs=2, fix=True))


def test_real_files_one_by_one_as_many(fixed_real_files):
    def summary(r):
        return (r.path, r.output, r.stderr, r.ending, r.fix, r.normalized, differences(r))

    assert [summary(r) for r in fixed_real_files] == [
        summary(latticefiller.convert(path, fix=True)) for path in REAL_FILES]


def test_real_files_not_fixable_are_those_the_normalizer_refuses(fixed_real_files):
    prefix = "not fixable: "
    found = {r.path.rsplit("/", 1)[1]: r.fix[len(prefix):]
             for r in fixed_real_files if r.fix.startswith(prefix)}
    assert found == unfixable_table()


@pytest.mark.parametrize("index", range(len(REAL_FILES)), ids=lambda i: input_id(REAL_FILES[i]))
def test_real_file(program, tmp_path, fixed_real_files, index):
    path, result = REAL_FILES[index], fixed_real_files[index]
    if result.fix.startswith("fixed ("):
        # Fixed only when it converts wrongly as it is: with differences, or short of its end.
        assert result.check or latticefiller.convert(path).ending != "complete"
        assert_converted_from_normalized(program, result, tmp_path)
    else:
        assert result.fix.startswith(("as-is", "not fixable: "))
        assert_as_it_is(result, path)
        if result.fix.startswith("as-is"):
            # Only findings about the file itself, which no rewriting changes, may remain, and
            # the fix column names each.
            remaining = {d.category for d in result.check}
            assert remaining <= {"blocks", "close-atoms"}
            assert result.fix == "as-is" if not remaining else "; remains: " in result.fix
            assert result.ending == "complete"


def test_without_fix_nothing_is_said():
    result = latticefiller.convert(CASES / "label_symbols.cif")
    assert (result.fix, result.normalized, result.check) == (None, None, None)
    many = next(latticefiller.convert_many([CASES / "label_symbols.cif"], check=True))
    assert (many.fix, many.normalized) == (None, None)
    assert many.check

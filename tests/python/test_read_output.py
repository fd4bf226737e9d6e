"""read_output reads a converter's output back into the result the conversion gave: the same
arrays, as precise as the output writes them; a damaged or cut-short output says at which line."""

import random

import numpy as np
import pytest

import latticefiller
from conftest import ALL_INPUTS, REAL_FILES, TYPICAL_FILE, input_id
from test_arrays import fixed_point

# The width of each array's fields.
WIDTH = {"cell_vectors": 20, "cartesian": 20, "fractional": 10, "nearest": 7}

# The decimals the output writes each array with.
PRECISION = {"cell_vectors": 14, "cartesian": 14, "fractional": 5, "nearest": 3}
EXACT = ("ending", "exit_status", "operation_count", "site_count", "atom_count", "symbols",
         "warnings", "output")


def assert_read_back(read, result):
    for name in EXACT:
        assert getattr(read, name) == getattr(result, name), name
    for name, decimals in PRECISION.items():
        a, b = getattr(read, name), getattr(result, name)
        assert a.shape == b.shape, name
        # A value too wide for its field is written as asterisks and read back as NaN.
        too_wide = [np.isfinite(v) and len(fixed_point(v, decimals)) > WIDTH[name]
                    for v in b.ravel()]
        b = np.where(np.reshape(too_wide, b.shape), np.nan, b)
        # Rounded to the written decimals (half a unit of the last one, and the binary error of
        # the value read back).
        assert np.allclose(a, b, rtol=1e-15, atol=0.5 * 10.0 ** -decimals * (1 + 1e-9),
                           equal_nan=True), name
    for name in ("site_of_atom", "elements"):
        assert np.array_equal(getattr(read, name), getattr(result, name)), name
    # The occupancies are read from the same items by the same rule, so bit for bit.
    assert read.occupancies.tobytes() == result.occupancies.tobytes()
    for name in ("rotations", "translation_twelfths", "translations"):
        assert np.array_equal(getattr(read.operations, name), getattr(result.operations, name))
    assert read.labels.tolist() == [""] * len(result.labels)  # the output holds no labels


def outcome_of(result):
    return (result.ending, result.stderr, result.operation_count, result.site_count,
            result.atom_count)


@pytest.mark.parametrize("trace", [False, True], ids=["plain", "trace"])
@pytest.mark.parametrize("path", ALL_INPUTS, ids=input_id)
def test_an_output_reads_back_into_its_conversion(path, trace):
    result = latticefiller.convert(path, trace=trace)
    if result.ending == "failed":
        # A failed run's output ends where the run failed, as a cut-short output does.
        with pytest.raises(latticefiller.OutputError, match="ends before its \"\\$end\" line"):
            latticefiller.read_output(result.output + "\n")
        return
    read = latticefiller.read_output(result.output)
    if result.ending == "complete":
        assert_read_back(read, result)
    else:
        assert outcome_of(read) == outcome_of(result)
        assert read.atom_count == result.atom_count and len(read.symbols) == 0
        for name in ("rotations", "translation_twelfths"):
            assert np.array_equal(getattr(read.operations, name),
                                  getattr(result.operations, name))


def test_the_real_files_give_every_kind_of_ending():
    # The round trips above mean something only when the real files hold these endings.
    endings = {latticefiller.convert(path).ending for path in REAL_FILES}
    assert {"complete", "stopped", "no-structure"} <= endings


def test_a_file_the_batch_wrote_reads_back_by_its_path(tmp_path):
    result = latticefiller.convert(TYPICAL_FILE)
    written = tmp_path / "catio3.out"
    written.write_text(result.output)
    for given in (written, str(written), bytes(written)):
        read = latticefiller.read_output(given)
        assert_read_back(read, result)
        assert read.path == given if not isinstance(given, type(written)) else str(written)


def lines_of_typical_output():
    return latticefiller.convert(TYPICAL_FILE).output.split("\n")


def damage(change):
    lines = lines_of_typical_output()
    change(lines)
    return "\n".join(lines)


def line_number(lines, start):
    return next(n for n, line in enumerate(lines, 1) if line.startswith(start))


def test_an_output_cut_short_anywhere_says_where():
    lines = lines_of_typical_output()[:-1]  # the last line feed ends an empty last item
    for cut in range(1, len(lines)):
        with pytest.raises(latticefiller.OutputError) as error:
            latticefiller.read_output("\n".join(lines[:cut]) + "\n")
        assert error.value.line == cut, cut
        assert str(error.value).startswith(f"line {cut}: the output ends before its")


@pytest.mark.parametrize("change, where, message", [
    (lambda lines: lines.remove(next(l for l in lines if l.startswith("Ca ") and "ck_c" not in l)),
     "$end", "coordinates\" lines were due"),
    (lambda lines: lines.__setitem__(line_number(lines, "$cell vectors"),
                                     " " * 10 + "x" * 60), "$cell vectors+1", "a cell vector"),
    (lambda lines: lines.__setitem__(line_number(lines, "$coordinates"), "Xx" + lines[
        line_number(lines, "$coordinates")][2:]), "$coordinates+1", "on its \"ck_c\" line"),
    (lambda lines: lines.__setitem__(line_number(lines, "ck_f ") - 1,
                                     lines[line_number(lines, "ck_f ") - 1][:-2]), "ck_f ",
     "a \"ck_f\" site line was due"),
    (lambda lines: lines.remove(next(l for l in lines if l.startswith("ck_Op   2"))),
     "$end", "no \"ck_Op\" line for operation 2"),
], ids=["atom-missing", "bad-vector", "symbol", "site-line", "operation-missing"])
def test_a_damaged_output_says_where(change, where, message):
    lines = lines_of_typical_output()
    text = damage(change)
    damaged_lines = text.split("\n")
    name, _, offset = where.partition("+")
    expected = line_number(damaged_lines, name) + (int(offset) if offset else 0)
    with pytest.raises(latticefiller.OutputError, match=message) as error:
        latticefiller.read_output(text)
    assert error.value.line == expected
    assert str(error.value).startswith(f"line {expected}: ")
    assert lines  # the undamaged output reads (see the round trips)


def test_an_output_error_names_its_file(tmp_path):
    written = tmp_path / "cut.out"
    written.write_text("\n".join(lines_of_typical_output()[:5]) + "\n")
    with pytest.raises(latticefiller.OutputError, match=f"^{written}: line 5: "):
        latticefiller.read_output(written)


@pytest.mark.parametrize("given, error", [(3, TypeError), (None, TypeError)])
def test_read_output_takes_text_or_a_path(given, error):
    with pytest.raises(error, match=r"read_output\(output=\.\.\.\) takes"):
        latticefiller.read_output(given)


def test_a_missing_file_is_an_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        latticefiller.read_output(tmp_path / "absent.out")


def test_any_damage_is_an_output_error_or_a_result():
    # Lines dropped, repeated, changed in one character or cut, over outputs of every kind: each
    # reads back or raises OutputError, never another exception.
    rng = random.Random(33)
    outputs = [latticefiller.convert(path, trace=trace).output
               for path in REAL_FILES[:12] for trace in (False, True)]
    for _ in range(3000):
        lines = rng.choice(outputs).split("\n")
        at = rng.randrange(len(lines))
        change = rng.randrange(4)
        if change == 0:
            del lines[at]
        elif change == 1:
            lines.insert(at, rng.choice(lines))
        elif change == 2 and lines[at]:
            column = rng.randrange(len(lines[at]))
            lines[at] = lines[at][:column] + rng.choice("*x 9-.\t") + lines[at][column + 1:]
        else:
            lines[at] = lines[at][:rng.randrange(len(lines[at]) + 1)]
        text = "\n".join(lines)
        try:
            read = latticefiller.read_output(text + ("\n" if "\n" not in text else ""))
        except latticefiller.OutputError:
            continue
        assert read.output == text + ("\n" if "\n" not in text else "")

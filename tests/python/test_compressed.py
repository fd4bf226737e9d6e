"""The module reads NAME.cif.gz as the text it holds: the same conversion, check and normalized
text as the uncompressed file's; a cut-short or damaged one fails with the reason."""

import gzip
import re

import numpy as np
import pytest

import latticefiller
from conftest import ALL_INPUTS, NORMALIZE_CASES, TYPICAL_FILE, input_id

ARRAYS = ("cell_vectors", "fractional", "cartesian", "nearest", "site_of_atom", "labels",
          "occupancies")


def compressed_copy(path, folder):
    copy = folder / (path.parent.name + "_" + path.name + ".gz")
    copy.write_bytes(gzip.compress(path.read_bytes()))
    return copy


@pytest.mark.parametrize("path", ALL_INPUTS, ids=input_id)
def test_a_compressed_file_converts_as_the_file(path, tmp_path):
    plain = latticefiller.convert(path)
    compressed = latticefiller.convert(compressed_copy(path, tmp_path))
    assert (compressed.output, compressed.ending, compressed.exit_status) == (
        plain.output, plain.ending, plain.exit_status)
    assert compressed.stderr == plain.stderr.replace(str(path), str(compressed.path))
    for name in ARRAYS:
        assert np.array_equal(getattr(compressed, name), getattr(plain, name), equal_nan=True) \
            if getattr(plain, name).dtype.kind == "f" else \
            np.array_equal(getattr(compressed, name), getattr(plain, name)), name


@pytest.mark.parametrize("path", NORMALIZE_CASES, ids=input_id)
def test_a_compressed_file_checks_fixes_and_normalizes_as_the_file(path, tmp_path):
    copy = compressed_copy(path, tmp_path)
    as_lines = [(d.category, d.number, d.message) for d in latticefiller.check(path)]
    assert [(d.category, d.number, d.message) for d in latticefiller.check(copy)] == as_lines
    assert latticefiller.convert(copy, fix=True).fix == latticefiller.convert(path, fix=True).fix
    try:
        expected = latticefiller.normalize(path)
    except latticefiller.NormalizeError as refusal:
        with pytest.raises(latticefiller.NormalizeError, match=re.escape(str(refusal))):
            latticefiller.normalize(copy)
    else:
        assert latticefiller.normalize(copy) == expected


def test_many_compressed_files_come_in_order(tmp_path):
    copies = [compressed_copy(path, tmp_path) for path in ALL_INPUTS[:20]]
    outputs = [r.output for r in latticefiller.convert_many(copies, jobs=3)]
    assert outputs == [latticefiller.convert(path).output for path in ALL_INPUTS[:20]]


def cut_copy(tmp_path, keep):
    whole = gzip.compress(TYPICAL_FILE.read_bytes())
    cut = tmp_path / "cut.cif.gz"
    cut.write_bytes(whole[:keep(len(whole))])
    return cut


@pytest.mark.parametrize("keep", [lambda n: n // 2, lambda n: n - 1, lambda n: 10],
                         ids=["half", "all-but-one", "header"])
def test_a_cut_short_file_fails_with_the_reason(tmp_path, keep):
    cut = cut_copy(tmp_path, keep)
    reason = "the gzip stream is cut short (truncated file)"
    result = latticefiller.convert(cut)
    assert (result.ending, result.exit_status) == ("failed", 2)
    assert result.stderr == f"Error reading file '{cut}': {reason}\n"
    # None of its text is converted, though the run would stop reading before the cut.
    assert result.output == "$dolines      latticefiller vers 220221\n"
    [unreadable] = latticefiller.check(cut)
    assert unreadable.category == "unreadable" and unreadable.message.endswith(reason)
    with pytest.raises(latticefiller.NormalizeError, match=re.escape("cannot be read: " + reason)):
        latticefiller.normalize(cut)


def test_a_damaged_file_fails_with_zlib_s_reason(tmp_path):
    whole = bytearray(gzip.compress(TYPICAL_FILE.read_bytes()))
    whole[-6] ^= 0xFF  # the checksum of the text no longer fits it
    damaged = tmp_path / "damaged.cif.gz"
    damaged.write_bytes(bytes(whole))
    result = latticefiller.convert(damaged)
    assert result.ending == "failed"
    assert result.stderr.endswith("': damaged gzip data: incorrect data check\n")

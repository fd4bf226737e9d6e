"""normalize() gives exactly what latticefiller-normalize writes, and raises with its reason
where the program refuses."""

import os
import re
import subprocess
import warnings

import pytest

import latticefiller
from conftest import NORMALIZE_CASES, REAL_FILES, REPOSITORY, input_id

# "latticefiller-normalize: FILE[ (block NAME)]: refused: REASON" and the same with "warning:".
STDERR_LINE = re.compile(
    r"latticefiller-normalize: (?P<file>.*?)(?: \(block (?P<block>.*)\))?: "
    r"(?P<kind>refused|warning): (?P<text>.*)"
)


PROGRAM_CHOICE = "pick one with --block NAME or write each with --out DIR"
MODULE_CHOICE = "pick one with block=NAME"


class Normalized:
    """What the program did with one file: its text, or its reason, and its warnings."""

    def __init__(self, binary, path, block=None):
        arguments = [binary] + (["--block", block] if block is not None else []) + [str(path)]
        run = subprocess.run(arguments, capture_output=True, check=False)
        self.status = run.returncode
        self.text = run.stdout.decode("utf-8", "surrogateescape")
        lines = [STDERR_LINE.fullmatch(line) for line in run.stderr.decode().splitlines()]
        assert all(lines), run.stderr
        assert all(line["file"] == str(path) for line in lines)
        self.refusals = [(line["block"], line["text"]) for line in lines if line["kind"] == "refused"]
        self.warnings = [line["text"] for line in lines if line["kind"] == "warning"]


def from_module(path, block=None):
    """normalize(path, block): the text or the NormalizeError, and the warnings issued."""
    with warnings.catch_warnings(record=True) as issued:
        warnings.simplefilter("always")
        try:
            outcome = latticefiller.normalize(path, block=block)
        except latticefiller.NormalizeError as refusal:
            outcome = refusal
    assert all(w.category is latticefiller.NormalizeWarning for w in issued)
    return outcome, [str(w.message) for w in issued]


def assert_same(program, path, block=None):
    outcome, issued = from_module(path, block)
    if program.status == 0:
        assert outcome == program.text
        assert issued == program.warnings
    else:
        assert program.status == 2 and program.text == ""
        assert isinstance(outcome, latticefiller.NormalizeError)
        assert isinstance(outcome, ValueError)
        [(block_named, reason)] = program.refusals
        # The advice on choosing a structure is given in each interface's own words.
        reason = reason.replace(PROGRAM_CHOICE, MODULE_CHOICE)
        assert (str(outcome), outcome.reason, outcome.block) == (reason, reason, block_named)
        assert outcome.path == os.fspath(path)
    return outcome


@pytest.mark.parametrize("path", REAL_FILES + NORMALIZE_CASES, ids=input_id)
def test_as_the_program_writes_or_refuses(normalize_program, path):
    assert_same(Normalized(normalize_program, path), path)


def test_the_real_files_hold_texts_and_refusals(normalize_program):
    # The table above means something only when both kinds are among the real files.
    outcomes = [from_module(path)[0] for path in REAL_FILES]
    assert any(isinstance(o, str) for o in outcomes)
    assert any(isinstance(o, latticefiller.NormalizeError) for o in outcomes)


def files_with_several_structures():
    several = REPOSITORY / "tests" / "normalize" / "cases" / "several_blocks.cif"
    return [several] + [
        REPOSITORY / "tests" / "data" / "real" / name
        for name in ("pymatgen__MultiStructure.cif", "gdis__caox.cif")
    ]


@pytest.mark.parametrize("path", files_with_several_structures(), ids=input_id)
def test_block_selection(normalize_program, path):
    refusal, _ = from_module(path)
    assert isinstance(refusal, latticefiller.NormalizeError)
    assert refusal.block is None
    assert str(refusal).endswith("): " + MODULE_CHOICE)
    assert "--" not in str(refusal)
    # The names the refusal lists are the structures, each of which can be picked.
    names = re.search(r"\((.*)\)", str(refusal))[1].split(", ")
    assert len(names) >= 2
    for name in names:
        text = assert_same(Normalized(normalize_program, path, name), path, name)
        assert text == latticefiller.normalize(path, block=name.upper()), "names ignore case"
    absent = assert_same(Normalized(normalize_program, path, "absent"), path, "absent")
    assert str(absent) == "no data block named 'absent'"


@pytest.mark.filterwarnings("ignore::latticefiller.NormalizeWarning")
@pytest.mark.parametrize("path", NORMALIZE_CASES, ids=input_id)
def test_bytes_as_the_file(path):
    block = "second" if path.stem == "several_blocks" else None
    assert latticefiller.normalize_bytes(path.read_bytes(), block) == latticefiller.normalize(
        path, block
    )


def test_bytes_refused():
    with pytest.raises(latticefiller.NormalizeError) as refused:
        latticefiller.normalize_bytes(b"")
    assert (str(refused.value), refused.value.block, refused.value.path) == (
        "no data block", None, None)


def test_a_pipe_is_refused_as_the_program_refuses_it(normalize_program, tmp_path):
    pipe = tmp_path / "pipe.cif"
    os.mkfifo(pipe)
    refusal = assert_same(Normalized(normalize_program, pipe), pipe)
    assert str(refusal) == f"'{pipe}' is not a regular file"

"""What the module's tests share: the repository's inputs and the command-line program."""

import os
import pathlib
import subprocess

import pytest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
REAL_FILES = sorted((REPOSITORY / "tests" / "data" / "real").glob("*.cif"))
FIXTURE_INPUTS = sorted((REPOSITORY / "tests" / "e2e" / "cases").glob("*/input.cif"))
NORMALIZE_CASES = sorted((REPOSITORY / "tests" / "normalize" / "cases").glob("*.cif"))
TYPICAL_FILE = REPOSITORY / "bench" / "data" / "catio3.cif"

# Missing data is a failure, never a reason to skip.
assert REAL_FILES, "no real files in tests/data/real"
assert FIXTURE_INPUTS, "no fixture inputs in tests/e2e/cases"
assert NORMALIZE_CASES, "no normalizing cases in tests/normalize/cases"

ALL_INPUTS = REAL_FILES + FIXTURE_INPUTS


def input_id(path):
    return str(path.relative_to(REPOSITORY))


@pytest.fixture(scope="session")
def program():
    """The built command-line program (its path comes from the build through ctest)."""
    binary = os.environ.get("LATTICEFILLER_BINARY")
    assert binary, "LATTICEFILLER_BINARY must name the built latticefiller program"
    return binary


@pytest.fixture(scope="session")
def normalize_program():
    """The built latticefiller-normalize (its path comes from the build through ctest)."""
    binary = os.environ.get("LATTICEFILLER_NORMALIZE_BINARY")
    assert binary, "LATTICEFILLER_NORMALIZE_BINARY must name the built latticefiller-normalize"
    return binary


class ProgramRun:
    def __init__(self, completed):
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        self.status = completed.returncode


def run_program(binary, path, trace):
    arguments = [binary, str(path)] + (["-c"] if trace else [])
    return ProgramRun(subprocess.run(arguments, capture_output=True, check=False))

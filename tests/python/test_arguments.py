"""Arguments are checked as Python users expect, and the messages name the module's own
arguments, not the command line's options."""

import pathlib
import re

import pytest

import latticefiller
from conftest import REPOSITORY, TYPICAL_FILE

SEVERAL = REPOSITORY / "tests" / "normalize" / "cases" / "several_blocks.cif"


@pytest.mark.parametrize("one_path", [str(TYPICAL_FILE), bytes(TYPICAL_FILE), TYPICAL_FILE],
                         ids=["str", "bytes", "PathLike"])
def test_one_path_where_several_are_wanted_is_a_type_error(one_path):
    with pytest.raises(TypeError, match=r"convert_many\(paths=\.\.\.\) takes an iterable of "
                                        r"paths, not one path"):
        latticefiller.convert_many(one_path)


@pytest.mark.parametrize("paths, kind", [(3, "int"), (None, "NoneType")])
def test_paths_that_are_no_iterable_are_a_type_error(paths, kind):
    with pytest.raises(TypeError, match=re.escape(f"takes an iterable of paths, not {kind}")):
        latticefiller.convert_many(paths)


@pytest.mark.parametrize("jobs, error, message", [
    ("2", TypeError, "convert_many(jobs=...) takes an int or None, not str"),
    (2.0, TypeError, "convert_many(jobs=...) takes an int or None, not float"),
    (True, TypeError, "convert_many(jobs=...) takes an int or None, not bool"),
    (0, ValueError, "convert_many(jobs=...) must be at least 1"),
    (-3, ValueError, "convert_many(jobs=...) must be at least 1"),
    (-2**70, ValueError, "convert_many(jobs=...) must be at least 1"),
    (65537, ValueError, "convert_many(jobs=...) must be at most 65536"),
    (2**63, ValueError, "convert_many(jobs=...) must be at most 65536"),
])
def test_jobs_is_checked(jobs, error, message):
    with pytest.raises(error, match=re.escape(message)):
        latticefiller.convert_many([TYPICAL_FILE], jobs=jobs)


def test_any_iterable_of_paths_is_taken():
    paths = (p for p in [TYPICAL_FILE, str(TYPICAL_FILE)])
    endings = [r.ending for r in latticefiller.convert_many(paths, jobs=1)]
    assert endings == ["complete", "complete"]


@pytest.mark.parametrize("function", [latticefiller.normalize, latticefiller.normalize_bytes])
def test_several_structures_are_refused_in_the_module_s_words(function):
    given = SEVERAL if function is latticefiller.normalize else SEVERAL.read_bytes()
    with pytest.raises(latticefiller.NormalizeError) as refusal:
        function(given)
    assert str(refusal.value) == "2 structures (first, second): pick one with block=NAME"

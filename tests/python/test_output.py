"""convert() gives what the command-line program gives, byte for byte, on every input the
repository holds, with and without trace."""

import pytest

import latticefiller
from conftest import ALL_INPUTS, input_id, run_program


def exact_bytes(text):
    return text.encode("utf-8", "surrogateescape")


@pytest.mark.parametrize("trace", [False, True], ids=["plain", "trace"])
@pytest.mark.parametrize("path", ALL_INPUTS, ids=input_id)
def test_convert_is_the_command_line(program, path, trace):
    expected = run_program(program, path, trace)
    result = latticefiller.convert(path, trace=trace)
    assert exact_bytes(result.output) == expected.stdout
    assert exact_bytes(result.stderr) == expected.stderr
    assert result.exit_status == expected.status


@pytest.mark.parametrize("trace", [False, True], ids=["plain", "trace"])
@pytest.mark.parametrize("path", ALL_INPUTS, ids=input_id)
def test_convert_bytes_is_convert_of_the_file(path, trace):
    from_file = latticefiller.convert(path, trace=trace)
    from_bytes = latticefiller.convert_bytes(path.read_bytes(), trace=trace)
    assert from_bytes.path is None
    assert from_bytes.ending == from_file.ending
    assert from_bytes.stderr == from_file.stderr
    assert from_bytes.cartesian.tobytes() == from_file.cartesian.tobytes()


def test_endings_are_results_not_exceptions(program, tmp_path):
    from conftest import TYPICAL_FILE

    complete = latticefiller.convert(TYPICAL_FILE)
    assert (complete.ending, complete.exit_status, complete.stderr) == ("complete", 0, "")
    assert complete.output.splitlines()[-1].startswith("$end")

    stopped = latticefiller.convert_bytes(b"# nothing here\n")
    assert (stopped.ending, stopped.exit_status, stopped.stderr) == ("stopped", 0, "STOP no ABC\n")
    assert len(stopped.cartesian) == 0 and stopped.cartesian.shape == (0, 3)

    no_structure = latticefiller.convert_bytes(
        b"data_x\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\nloop_\n"
    )
    assert (no_structure.ending, no_structure.exit_status) == ("no-structure", 0)
    assert no_structure.output.splitlines()[-1] == "no _cell_length_a found"


def test_warning_counts_are_the_runs(tmp_path):
    from conftest import FIXTURE_INPUTS

    # Every fixture that writes a warning line counts it once per line written.
    lines_of = {
        "not_an_operation": "not an Op, guessing atom_site_fract: ",
        "unidentified_character": "Warning unidentified char >>",
        "translation_in_fifths": "Warning ish 5->",
        "partial_occupancy": "$title Warning fractional site occupation",
    }
    seen = set()
    for path in FIXTURE_INPUTS:
        result = latticefiller.convert(path)
        lines = result.output.splitlines()
        for name, start in lines_of.items():
            written = sum(line.startswith(start) for line in lines)
            assert result.warnings[name] == written, (path, name)
            if written:
                seen.add(name)
    assert seen == set(lines_of), "the fixtures write every warning"

"""A file that cannot be opened raises the OSError Python raises for it; anything a run meets
inside a file is a result."""

import os
import stat
import subprocess
import sys
import tempfile

import pytest

import latticefiller
from conftest import TYPICAL_FILE

NOBODY = 65534


def unreadable_file():
    """A file no one but root may open, in a folder everyone may search."""
    folder = tempfile.mkdtemp(prefix="latticefiller-python-")
    os.chmod(folder, 0o755)
    path = os.path.join(folder, "locked.cif")
    with open(path, "wb") as out:
        out.write(TYPICAL_FILE.read_bytes())
    os.chmod(path, 0)
    return folder, path


def error_as_nobody(function, path):
    """The name of the exception `function(path)` raises in a child that runs as nobody (when
    this process runs as root), or in this process (when it does not: the file's mode already
    keeps it out)."""
    if os.geteuid() != 0:
        try:
            function(path)
        except Exception as error:  # noqa: BLE001 - the type is what is asked
            return type(error).__name__
        return "nothing"
    read_end, write_end = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(read_end)
        name = "nothing"
        try:
            os.setgroups([])
            os.setgid(NOBODY)
            os.setuid(NOBODY)
            function(path)
        except Exception as error:  # noqa: BLE001
            name = type(error).__name__
        os.write(write_end, name.encode())
        os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as answer:
        name = answer.read().decode()
    os.waitpid(child, 0)
    return name


@pytest.mark.parametrize("function", [latticefiller.convert, latticefiller.check,
                                      latticefiller.normalize],
                         ids=["convert", "check", "normalize"])
def test_a_missing_file_or_a_folder(function, tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        function(tmp_path / "absent.cif")
    assert missing.value.filename == str(tmp_path / "absent.cif")
    assert not (tmp_path / "absent.cif").exists(), "a missing input is never created"
    with pytest.raises(IsADirectoryError):
        function(tmp_path)


@pytest.mark.parametrize("function", [latticefiller.convert, latticefiller.check,
                                      latticefiller.normalize],
                         ids=["convert", "check", "normalize"])
def test_a_file_without_permission(function):
    folder, path = unreadable_file()
    try:
        assert error_as_nobody(function, path) == "PermissionError"
    finally:
        os.chmod(path, stat.S_IRUSR | stat.S_IWUSR)
        os.remove(path)
        os.rmdir(folder)


def test_a_name_with_a_nul_byte_is_refused():
    # The system would take only the part in front of the NUL, another file.
    with pytest.raises(ValueError):
        latticefiller.convert(str(TYPICAL_FILE) + "\0ignored")


@pytest.mark.parametrize("path", [str(TYPICAL_FILE), os.fsencode(TYPICAL_FILE), TYPICAL_FILE],
                         ids=["str", "bytes", "pathlike"])
def test_every_kind_of_path(path):
    result = latticefiller.convert(path)
    assert result.ending == "complete"
    assert result.path == os.fspath(path)


def test_many_reports_a_file_it_cannot_open_in_its_place(tmp_path, program):
    absent = tmp_path / "absent.cif"
    results = list(latticefiller.convert_many([TYPICAL_FILE, absent, TYPICAL_FILE], jobs=2))
    assert [r.ending for r in results] == ["complete", "failed", "complete"]
    failed = results[1]
    command_line = subprocess.run([program, str(absent)], capture_output=True, check=False)
    assert failed.stderr.encode() == command_line.stderr
    assert failed.exit_status == command_line.returncode == 2
    assert isinstance(failed.open_error, FileNotFoundError)
    assert results[0].open_error is None


def test_to_ase_without_ase_says_what_is_missing():
    # A child interpreter in which importing ase fails.
    script = (
        "import sys; sys.modules['ase'] = None\n"
        "import latticefiller\n"
        f"result = latticefiller.convert({str(TYPICAL_FILE)!r})\n"
        "try:\n"
        "    result.to_ase()\n"
        "except ImportError as error:\n"
        "    print(error)\n"
    )
    child = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                           check=True)
    assert "needs ASE" in child.stdout and "python3-ase" in child.stdout

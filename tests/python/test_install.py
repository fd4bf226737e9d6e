"""`pip install --no-build-isolation --no-index .` from a copy of the repository into a virtual
environment, as a Python user installs the module, and `cmake --install` under a prefix."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest

from conftest import REPOSITORY

EXAMPLE = REPOSITORY / "examples" / "nacl.cif"


def work_folder():
    folder = os.environ.get("LATTICEFILLER_INSTALL_WORK")
    assert folder, "LATTICEFILLER_INSTALL_WORK must name a folder for the install's builds"
    return pathlib.Path(folder)


def copy_of_repository(to):
    """The repository's files as a clone has them (no build folders), in a fixed place, so that the
    CMake build kept beside it is reused from run to run."""
    ignored = shutil.ignore_patterns(".git", "build*", "*.egg-info", "__pycache__")
    shutil.copytree(REPOSITORY, to, ignore=ignored, dirs_exist_ok=True)
    return to


def run(arguments, **options):
    completed = subprocess.run(arguments, capture_output=True, text=True, check=False, **options)
    assert completed.returncode == 0, (arguments, completed.stdout, completed.stderr)
    return completed.stdout


@pytest.fixture(scope="module")
def environment(tmp_path_factory):
    """A virtual environment (with the system's numpy) into which pip has installed the module."""
    work = work_folder()
    source = copy_of_repository(work / "source")
    venv = tmp_path_factory.mktemp("venv")
    run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)])
    cmake_build = work / "cmake"
    # No cache of the wheel outside the test's folders.
    environment = dict(os.environ, LATTICEFILLER_CMAKE_BUILD_DIR=str(cmake_build),
                       PIP_NO_CACHE_DIR="1")
    environment.pop("PYTHONPATH", None)
    run([str(venv / "bin" / "pip"), "install", "--no-build-isolation", "--no-index", "."],
        cwd=source, env=environment)
    return {"python": venv / "bin" / "python", "cmake_build": cmake_build, "env": environment}


def in_environment(environment, code):
    # Run from an empty folder so that nothing but the environment provides the package.
    return run([str(environment["python"]), "-c", code], cwd=environment["python"].parent,
               env=environment["env"]).strip()


def program_version(binary):
    # "latticefiller vers 220221, project version 1.0"
    return run([binary, "--version"]).strip().rsplit(" ", 1)[-1]


def test_the_module_comes_from_the_environment(environment):
    location = in_environment(environment, "import latticefiller; print(latticefiller.__file__)")
    site = in_environment(environment, "import sysconfig; print(sysconfig.get_path('platlib'))")
    assert pathlib.Path(location).parent == pathlib.Path(site) / "latticefiller"


def test_version_and_metadata_agree_with_the_programs(environment, program):
    expected = program_version(program)
    code = ("import importlib.metadata as m, latticefiller; "
            "print(latticefiller.__version__, m.version('latticefiller'), "
            "m.metadata('latticefiller')['Name'])")
    assert in_environment(environment, code).split() == [expected, expected, "latticefiller"]


def test_the_build_used_the_interpreter_running_pip(environment):
    cache = (environment["cmake_build"] / "CMakeCache.txt").read_text()
    given = [line.split("=", 1)[1] for line in cache.splitlines()
             if line.startswith("Python3_EXECUTABLE:")]
    # pip runs as the environment's python3, a link to the system's interpreter whose folder says
    # which environment it serves.
    assert len(given) == 1 and pathlib.Path(given[0]).parent == environment["python"].parent, given


def test_the_installed_module_converts_as_the_program_does(environment, program):
    code = f"import latticefiller; print(latticefiller.convert({str(EXAMPLE)!r}).output, end='')"
    converted = run([str(environment["python"]), "-c", code], env=environment["env"])
    assert converted == run([program, str(EXAMPLE)])


def installed_files(build, prefix, component=None):
    arguments = ["cmake", "--install", str(build), "--prefix", str(prefix)]
    if component:
        arguments += ["--component", component]
    output = run(arguments)
    return [line.split(": ", 1)[1] for line in output.splitlines()
            if line.startswith(("-- Installing: ", "-- Up-to-date: "))]


def test_cmake_install_writes_the_module_under_the_prefix_only(tmp_path):
    build = pathlib.Path(os.environ["LATTICEFILLER_BUILD_DIR"])
    prefix = tmp_path / "prefix"
    files = installed_files(build, prefix, "python")
    version = f"python{sys.version_info.major}.{sys.version_info.minor}"
    package = prefix / "lib" / version / "site-packages" / "latticefiller"
    names = sorted(pathlib.Path(f).name for f in files)
    extensions = [name for name in names if name.startswith("_latticefiller.")]
    assert len(extensions) == 1, names
    package_files = sorted(f.name for f in (REPOSITORY / "python" / "latticefiller").iterdir()
                           if f.is_file())
    assert sorted(package_files + extensions) == names
    assert all(pathlib.Path(f).parent == package for f in files), files
    code = "import latticefiller; print(latticefiller.__file__)"
    location = run([sys.executable, "-c", code], cwd=tmp_path,
                   env=dict(os.environ, PYTHONPATH=str(package.parent)))
    assert pathlib.Path(location.strip()).parent == package


def test_cmake_install_of_everything_stays_under_the_prefix(tmp_path):
    build = pathlib.Path(os.environ["LATTICEFILLER_BUILD_DIR"])
    prefix = tmp_path / "everything"
    files = installed_files(build, prefix)
    assert files and all(pathlib.Path(f).is_relative_to(prefix) for f in files), files
    assert (prefix / "bin" / "latticefiller").is_file()

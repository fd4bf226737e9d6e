"""The module's stubs pass mypy where neither ASE nor pymatgen can be imported: mypy sees only the
package and numpy (which the module needs), not the other installed packages."""

import os
import pathlib
import subprocess
import sys

import numpy

USE = '''
import os
import pathlib
import numpy as np
import latticefiller

result: latticefiller.ConversionResult = latticefiller.convert(pathlib.Path("a.cif"))
total: int = result.atom_count + len(result.symbols)
cartesian: np.ndarray = result.cartesian
ending: str = result.ending
for many in latticefiller.convert_many(["a.cif", b"b.cif", pathlib.Path("c.cif")], jobs=2):
    print(many.open_error, many.fix)
text: str = latticefiller.normalize("a.cif", block="b")
atoms = result.to_ase()
structure = result.to_pymatgen()
labels: np.ndarray = result.labels
occupancy: float = float(result.occupancies[0])
again: latticefiller.ConversionResult = latticefiller.read_output("a.out")
try:
    latticefiller.read_output(result.output)
except latticefiller.OutputError as damaged:
    line: int = damaged.line
'''

WRONG = '''
import latticefiller
latticefiller.convert(3)
'''


def interpreter_with_numpy_alone(tmp_path):
    """A virtual environment of its own whose only package is a link to the system's numpy."""
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--without-pip", str(venv)], check=True)
    [site] = (venv / "lib").glob("python3*/site-packages")
    (site / "numpy").symlink_to(pathlib.Path(numpy.__file__).parent)
    return venv / "bin" / "python"


def mypy(tmp_path, code):
    package = pathlib.Path(os.environ["PYTHONPATH"].split(os.pathsep)[0])
    program = tmp_path / "use.py"
    program.write_text(code)
    environment = dict(os.environ, MYPYPATH=str(package))
    environment.pop("PYTHONPATH")
    return subprocess.run(
        [sys.executable, "-m", "mypy", "--python-executable",
         str(interpreter_with_numpy_alone(tmp_path)), "--no-incremental", "--cache-dir",
         os.devnull, "--warn-redundant-casts", "--warn-unused-ignores", str(program)],
        capture_output=True, text=True, check=False, env=environment, cwd=tmp_path)


def test_the_stubs_and_their_use_pass_mypy_without_ase_or_pymatgen(tmp_path):
    checked = mypy(tmp_path, USE)
    assert checked.returncode == 0, checked.stdout + checked.stderr


def test_mypy_finds_a_wrong_argument_through_the_stubs(tmp_path):
    checked = mypy(tmp_path, WRONG)
    assert checked.returncode == 1, checked.stdout + checked.stderr
    assert 'incompatible type "int"' in checked.stdout, checked.stdout

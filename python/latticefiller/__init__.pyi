import os
from typing import Iterable, Iterator, Literal

# ASE and pymatgen are optional: where they cannot be imported their types are Any.
import ase  # type: ignore[import]
import pymatgen.core  # type: ignore[import]
import numpy as np
import numpy.typing as npt

_Path = str | bytes | os.PathLike[str] | os.PathLike[bytes]

BOHR_IN_ANGSTROM: float
__version__: str

class Operations:
    """The symmetry operations a conversion stored, in the order of the file."""
    @property
    def rotations(self) -> npt.NDArray[np.int32]:
        """(M, 3, 3): rotations[k][r][c] is the coefficient of old coordinate c in new r."""
    @property
    def translation_twelfths(self) -> npt.NDArray[np.int32]:
        """(M, 3): translations in twelfths, as the "ck_Op" lines write them."""
    @property
    def translations(self) -> npt.NDArray[np.float64]:
        """(M, 3): the translations applied (translation_twelfths / 12.0)."""
    def __len__(self) -> int: ...

class Difference:
    """One way a conversion differs from a full CIF reading of the file."""
    @property
    def category(self) -> str: ...
    @property
    def number(self) -> int: ...
    @property
    def converter(self) -> str: ...
    @property
    def full(self) -> str: ...
    @property
    def message(self) -> str: ...

class ConversionResult:
    """One conversion: the command line's output and ending, and the structure built."""
    @property
    def path(self) -> str | bytes | None: ...
    @property
    def output(self) -> str: ...
    @property
    def ending(self) -> Literal["complete", "stopped", "no-structure", "failed"]: ...
    @property
    def exit_status(self) -> int: ...
    @property
    def stderr(self) -> str: ...
    @property
    def warnings(self) -> dict[str, int]: ...
    @property
    def operation_count(self) -> int: ...
    @property
    def site_count(self) -> int: ...
    @property
    def atom_count(self) -> int: ...
    @property
    def cell_vectors(self) -> npt.NDArray[np.float64]:
        """(3, 3), bohr: row k is cell vector k."""
    @property
    def symbols(self) -> list[str]: ...
    @property
    def fractional(self) -> npt.NDArray[np.float64]:
        """(N, 3)."""
    @property
    def cartesian(self) -> npt.NDArray[np.float64]:
        """(N, 3), bohr."""
    @property
    def nearest(self) -> npt.NDArray[np.float64]:
        """(N,), bohr."""
    @property
    def site_of_atom(self) -> npt.NDArray[np.int32]:
        """(N,), site numbers from 1."""
    @property
    def labels(self) -> npt.NDArray[np.str_]:
        """(N,): the label of each atom's site (empty when read back from an output)."""
    @property
    def occupancies(self) -> npt.NDArray[np.float64]:
        """(N,): the occupancy each atom's site counts with (1.0 where none is read)."""
    @property
    def elements(self) -> npt.NDArray[np.str_]:
        """(N,): each atom's element symbol."""
    @property
    def operations(self) -> Operations: ...
    @property
    def check(self) -> list[Difference] | None: ...
    @property
    def open_error(self) -> OSError | None: ...
    @property
    def fix(self) -> str | None:
        """With fix=True: "as-is", "fixed (CATEGORIES)" or "not fixable: REASON"."""
    @property
    def normalized(self) -> str | None:
        """For a fixed file: the normalized text converted instead of the file."""
    def to_ase(self) -> ase.Atoms:
        """The cell atoms as an ase.Atoms (angstrom, periodic), with the arrays "labels",
        "occupancies" and "sites". Needs ASE; NoStructureError for a run that did not
        complete."""
    def to_pymatgen(self) -> pymatgen.core.Structure:
        """The cell as a pymatgen Structure (angstrom), atoms at one position as one site of
        fractional species. Needs pymatgen; NoStructureError for a run that did not complete."""
    def svg(self, view: Literal["perspective", "a", "b", "c"] = "perspective") -> str:
        """The converted cell drawn as an SVG document, as latticefiller-check --svg draws it;
        with check or fix, the full reading's atoms and the differences marked over it.
        ValueError when there is nothing to draw."""
    def _repr_html_(self) -> str | None: ...
    def __getstate__(self) -> tuple[object, ...]: ...
    def __setstate__(self, state: tuple[object, ...]) -> None: ...

class ManyResults(Iterator[ConversionResult]):
    def __iter__(self) -> "ManyResults": ...
    def __next__(self) -> ConversionResult: ...

def convert(
    path: _Path, trace: bool = False, fix: bool = False, block: str | None = None
) -> ConversionResult:
    """Converts the file as the command line does; OSError when it cannot be opened. With
    fix=True a file that converts wrongly is converted from its normalized text instead. With
    block, the structure of that name as convert_structures(path, block=block) gives it;
    ValueError when the file holds none of that name."""

def convert_structures(
    path: _Path, trace: bool = False, block: str | None = None
) -> list[ConversionResult]:
    """Every structure of the file as latticefiller-batch --fix converts them: for a file of
    several, one result each from its own normalized text, in file order; for a file of one,
    [convert(path, fix=True)]. With block, only the structure of that name."""

def convert_bytes(data: bytes | bytearray | memoryview | str, trace: bool = False) -> ConversionResult:
    """Converts bytes as if they were the input file."""

def check(path: _Path, block: str | None = None) -> list[Difference]:
    """The differences between the conversion and a full CIF reading (empty: they agree). With
    block, those latticefiller-check reports for that structure (FILE#BLOCK); ValueError when
    the file holds none of that name."""

def convert_many(
    paths: Iterable[_Path],
    jobs: int | None = None,
    check: bool = False,
    fix: bool = False,
    trace: bool = False,
) -> ManyResults:
    """Converts `jobs` files at a time (the reading thread among them), yielding results in the
    order of `paths`."""

class NormalizeError(ValueError):
    """A structure latticefiller-normalize refuses; str(error) is its reason."""
    reason: str
    block: str | None
    path: str | bytes | None

class NormalizeWarning(UserWarning):
    """What latticefiller-normalize warns about a structure it writes."""

def normalize(path: _Path, block: str | None = None) -> str:
    """Exactly what `latticefiller-normalize [--block NAME] path` writes to standard output.
    NormalizeError for a refusal (or several structures without `block`); OSError when the
    file cannot be opened."""

def normalize_bytes(data: bytes | bytearray | memoryview | str, block: str | None = None) -> str:
    """The same as normalize for bytes, as if they were the file."""

class NoStructureError(ValueError):
    """A structure was asked of a result whose run did not complete."""
    ending: str
    path: str | bytes | None

class OutputError(ValueError):
    """A damaged or cut-short converter output; str(error) says at which line."""
    line: int
    path: str | bytes | None

def read_output(output: _Path) -> ConversionResult:
    """A converter's output (its text, holding a line feed, or a file's path) read back into a
    ConversionResult. OutputError for a damaged or cut-short output."""

"""Conversions of CIF files into latticefiller's keyword-block format, from Python.

    result = latticefiller.convert("structure.cif")
    result.output        # exactly what `latticefiller structure.cif` prints
    result.cartesian     # (N, 3) numpy array, bohr
    result.labels, result.occupancies, result.site_of_atom   # each atom's site, as the file says
    result.to_ase()      # ase.Atoms, angstrom
    result.to_pymatgen() # pymatgen Structure, mixed sites as fractional species
    latticefiller.read_output("NAME.out")   # an output read back into a result

    text = latticefiller.normalize("structure.cif")   # as latticefiller-normalize prints it
    result = latticefiller.convert("structure.cif", fix=True)
    result.fix           # "as-is", "fixed (element)", "not fixable: ..."

See help(latticefiller.convert), help(latticefiller.ConversionResult),
help(latticefiller.normalize).
"""

from ._latticefiller import (
    BOHR_IN_ANGSTROM,
    ConversionResult,
    Difference,
    ManyResults,
    NormalizeError,
    NormalizeWarning,
    Operations,
    __version__,
    check,
    convert,
    convert_bytes,
    convert_many,
    convert_structures,
    normalize,
    normalize_bytes,
)

__all__ = [
    "BOHR_IN_ANGSTROM",
    "ConversionResult",
    "Difference",
    "ManyResults",
    "NormalizeError",
    "NormalizeWarning",
    "NoStructureError",
    "OutputError",
    "Operations",
    "check",
    "convert",
    "convert_bytes",
    "convert_many",
    "convert_structures",
    "normalize",
    "normalize_bytes",
    "read_output",
]


import os as _os
import sys as _sys

from ._latticefiller import _set_up_threads_ahead


def _threads_wanted_ahead():
    """Whether the import sets up convert_many's threads: not where the user said not to
    (LATTICEFILLER_THREADS_AHEAD=0), nor in a worker process of multiprocessing, where a pool
    of N workers would otherwise hold N sets of threads that its own calls hardly use."""
    if _os.environ.get("LATTICEFILLER_THREADS_AHEAD", "1") == "0":
        return False
    multiprocessing = _sys.modules.get("multiprocessing")
    if multiprocessing is None:
        return True
    # A worker imports its parent's main module before it knows its parent (it is "inheriting"
    # then), and other modules after.
    inheriting = getattr(multiprocessing.current_process(), "_inheriting", False)
    return multiprocessing.parent_process() is None and not inheriting


if _threads_wanted_ahead():
    _set_up_threads_ahead()

from ._ase import to_ase as _to_ase
from ._no_structure import NoStructureError
from ._pymatgen import to_pymatgen as _to_pymatgen
from ._read_output import OutputError, read_output

ConversionResult.to_ase = _to_ase
ConversionResult.to_pymatgen = _to_pymatgen

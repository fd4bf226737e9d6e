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


from ._ase import to_ase as _to_ase
from ._no_structure import NoStructureError
from ._pymatgen import to_pymatgen as _to_pymatgen
from ._read_output import OutputError, read_output

ConversionResult.to_ase = _to_ase
ConversionResult.to_pymatgen = _to_pymatgen

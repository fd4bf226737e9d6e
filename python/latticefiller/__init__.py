"""Conversions of CIF files into latticefiller's keyword-block format, from Python.

    result = latticefiller.convert("structure.cif")
    result.output        # exactly what `latticefiller structure.cif` prints
    result.cartesian     # (N, 3) numpy array, bohr
    result.to_ase()      # ase.Atoms, angstrom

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
    "Operations",
    "check",
    "convert",
    "convert_bytes",
    "convert_many",
    "normalize",
    "normalize_bytes",
]


def _to_ase(self):
    """The cell atoms as an ase.Atoms: positions and cell in angstrom, periodic in all three
    directions. Needs ASE (Debian: python3-ase)."""
    try:
        import ase
    except ImportError as missing:
        raise ImportError(
            "ConversionResult.to_ase() needs ASE, the Atomic Simulation Environment, which is "
            "not installed: install it (Debian: apt-get install python3-ase; "
            "otherwise: pip install ase)"
        ) from missing
    from ase.data import atomic_numbers

    unknown = sorted({s for s in self.symbols if s not in atomic_numbers})
    if unknown:
        raise ValueError(
            "ASE knows no element for the symbols " + ", ".join(map(repr, unknown))
        )
    return ase.Atoms(
        symbols=self.symbols,
        positions=self.cartesian * BOHR_IN_ANGSTROM,
        cell=self.cell_vectors * BOHR_IN_ANGSTROM,
        pbc=True,
    )


ConversionResult.to_ase = _to_ase

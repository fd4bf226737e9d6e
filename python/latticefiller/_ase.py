"""ConversionResult.to_ase(): the cell atoms as an ase.Atoms."""

from ._latticefiller import BOHR_IN_ANGSTROM
from ._no_structure import require_structure


def to_ase(self):
    """The cell atoms as an ase.Atoms: positions and cell in angstrom, periodic in all three
    directions, with the per-atom arrays "labels" (each site's label), "occupancies" and "sites"
    (site numbers from 1). Needs ASE (Debian: python3-ase). NoStructureError for a run that did
    not complete."""
    try:
        import ase
    except ImportError as missing:
        raise ImportError(
            "ConversionResult.to_ase() needs ASE, the Atomic Simulation Environment, which is "
            "not installed: install it (Debian: apt-get install python3-ase; "
            "otherwise: pip install ase)"
        ) from missing
    from ase.data import atomic_numbers

    require_structure(self, "to_ase()")
    unknown = sorted({s for s in self.symbols if s not in atomic_numbers})
    if unknown:
        raise ValueError(
            "ASE knows no element for the symbols " + ", ".join(map(repr, unknown))
        )
    atoms = ase.Atoms(
        symbols=self.symbols,
        positions=self.cartesian * BOHR_IN_ANGSTROM,
        cell=self.cell_vectors * BOHR_IN_ANGSTROM,
        pbc=True,
    )
    atoms.new_array("labels", self.labels.copy())
    atoms.new_array("occupancies", self.occupancies.copy())
    atoms.new_array("sites", self.site_of_atom.copy())
    return atoms

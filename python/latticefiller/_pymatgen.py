"""ConversionResult.to_pymatgen(): the cell as a pymatgen Structure, atoms that share a position
(mixed or disordered sites) as one site whose species carry their occupancies."""

from ._latticefiller import BOHR_IN_ANGSTROM, _shared_positions
from ._no_structure import require_structure


def to_pymatgen(self):
    """The cell as a pymatgen.core.Structure in angstrom. Atoms at one position (by the rule
    that makes two images of a site one atom) are one site whose species are their elements
    with their occupancies as fractions; each site has the properties "labels" and "sites", the
    labels and site numbers of its atoms. Needs pymatgen (Debian: python3-pymatgen).
    NoStructureError for a run that did not complete; ValueError for a symbol that is no
    element, or atoms at one position whose occupancies add up to more than 1."""
    try:
        from pymatgen.core import Lattice, Structure
        from pymatgen.core.periodic_table import Element
    except ImportError as missing:
        raise ImportError(
            "ConversionResult.to_pymatgen() needs pymatgen, which is not installed: install it "
            "(Debian: apt-get install python3-pymatgen; otherwise: pip install pymatgen)"
        ) from missing

    require_structure(self, "to_pymatgen()")
    unknown = sorted({s for s in self.symbols if not Element.is_valid_symbol(s)})
    if unknown:
        raise ValueError(
            "pymatgen knows no element for the symbols " + ", ".join(map(repr, unknown))
        )
    sites = _sites_by_position(self)
    for atoms in sites:
        total = sum(float(self.occupancies[n]) for n in atoms)
        if len(atoms) > 1 and total > 1.0 + 1e-9:
            raise ValueError(
                "atoms " + ", ".join(str(n + 1) for n in atoms) + " (labels "
                + ", ".join(self.labels[n] for n in atoms) + ") share one position and their "
                f"occupancies add up to {total:g}, more than 1"
            )
    species = [_species(self, atoms) for atoms in sites]
    positions = [self.cartesian[atoms[0]] * BOHR_IN_ANGSTROM for atoms in sites]
    properties = {
        "labels": [tuple(str(self.labels[n]) for n in atoms) for atoms in sites],
        "sites": [tuple(int(self.site_of_atom[n]) for n in atoms) for atoms in sites],
    }
    return Structure(Lattice(self.cell_vectors * BOHR_IN_ANGSTROM), species, positions,
                     coords_are_cartesian=True, site_properties=properties)


def _sites_by_position(result):
    """The atoms of each position, in the order of their first atom."""
    first = _shared_positions(result.fractional)
    sites = {}
    for n, leader in enumerate(first.tolist()):
        sites.setdefault(leader, []).append(n)
    return list(sites.values())


def _species(result, atoms):
    fractions = {}
    for n in atoms:
        symbol = result.symbols[n]
        fractions[symbol] = fractions.get(symbol, 0.0) + float(result.occupancies[n])
    return fractions

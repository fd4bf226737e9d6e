#pragma once
#include <cstdint>
#include <span>

#include "core/cell/same_atom.hpp"
#include "core/run/conversion.hpp"

namespace lf {

// Brings a coordinate into the cell: subtract 1.0 twice while it is 1.0 or more, then add 1.0
// twice while it is below 0.0. Values beyond that reach are left where the four tests leave them.
double into_cell(double v);

// What the cell is filled from: the operations, and each site's fractional coordinates as the
// site table holds them (already snapped to thirds).
struct CellSites {
  std::span<const SymmetryOp> operations;
  std::span<const Position> sites;
};

// Where the cell atoms go: each atom's fractional coordinates and the site (1-based) it was made
// from. The tables' size is the most atoms the cell holds; the coordinates table is also the
// filling's working room, so it is written one entry beyond the atoms kept.
struct CellAtomTables {
  std::span<Position> frac;
  std::span<std::int32_t> site;
};

struct FilledCell {
  std::int32_t atoms = 0;
  // False when another candidate was due while the tables were full: the atoms kept so far stay.
  bool complete = true;
  std::size_t sites_filled = 0;  // the sites all of whose images were placed
};

// Applies every operation to every site in turn, brings each result into the cell and keeps the
// positions of each site that are not the same atom as one already kept for it. The door: with
// one operation every image is kept untested; from sixteen operations on, a site's kept
// positions are found through internal::KeptPositions (core/cell/internal/kept_positions.hpp);
// otherwise, and always in a plain build, by the reference below.
FilledCell fill_cell_atoms(const CellSites& in, const CellAtomTables& out);

// The same by testing each image against every position kept for its site with same_atom.
FilledCell fill_cell_atoms_plainly(const CellSites& in, const CellAtomTables& out);

// The conversion's cell step: fills the record's cell-atom tables from its operations and sites,
// writes one "ck_c" line per atom kept, and stops the run when the cell holds too many.
void fill_cell(Conversion& run);

// Cartesian coordinates (bohr) of fractional coordinates in the cell of `vectors`
// ([component][vector]), summed in the order the measuring step fixes.
std::array<double, 3> cartesian(const double (&vectors)[3][3], const std::array<double, 3>& f);

// Cartesian coordinates, and for each cell atom the distance to the nearest other cell atom
// that is not hydrogen (99.0 when none is nearer); the record then says they are measured.
void measure_cell_atoms(RunRecord& record);
// The Cartesian coordinates only, for a run whose nearest distances nobody wants.
void place_cell_atoms(RunRecord& record);

}  // namespace lf

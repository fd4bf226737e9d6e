#pragma once
#include "core/run/conversion.hpp"

namespace lf {

// Brings a coordinate into the cell: subtract 1.0 twice while it is 1.0 or more, then add 1.0
// twice while it is below 0.0. Values beyond that reach are left where the four tests leave them.
double into_cell(double v);

// Applies every operation to every site, brings each result into the cell and keeps the
// distinct positions of each site as cell atoms, writing one "ck_c" line per atom kept.
void fill_cell(Conversion& run);

// Cartesian coordinates (bohr) of fractional coordinates in the cell of `vectors`
// ([component][vector]), summed in the order the measuring step fixes.
std::array<double, 3> cartesian(const double (&vectors)[3][3], const std::array<double, 3>& f);

// Cartesian coordinates, and for each cell atom the distance to the nearest other cell atom
// that is not hydrogen (99.0 when none is nearer).
void measure_cell_atoms(RunRecord& record);

}  // namespace lf

#pragma once
#include "core/neighbours/neighbour_search.hpp"

namespace lf::internal {

// Sets every distance as the exhaustive search would, bit for bit, searching a grid over the
// images of the cell atoms (doc/neighbour_search.md argues why nothing nearer is missed).
// Returns false, having set nothing, when its tables cannot be had.
bool nearest_on_grid(const CellAtoms& atoms, std::span<double> distance, Scratch& scratch);

}  // namespace lf::internal

#pragma once
#include "core/neighbours/neighbour_search.hpp"

namespace lf {

// The nearest distance for atom n by trying every translation and every other atom, passing
// over the atoms that no translation can bring near: the same value as the exhaustive search's.
double nearest_by_trying_all(const CellAtoms& atoms, int n);

}  // namespace lf

#pragma once
// The neighbour search of a cell of a few dozen atoms: every pair of atoms, over only the
// lattice translations whose images can come within reach. For so few atoms a grid costs more
// to build than it saves.
#include <span>

#include "core/neighbours/neighbour_search.hpp"

namespace lf::internal {

// The most cell atoms searched pair by pair: about where the grid becomes the cheaper.
inline constexpr int kMostPairwiseAtoms = 56;

// Sets the distances as nearest_non_hydrogen does, bit for bit. Returns false, having written
// nothing, for a cell it does not take: more than kMostPairwiseAtoms atoms, cell vectors that are
// not finite, of very different magnitudes or nearly in one plane, or coordinates so large that
// the allowances for rounding would no longer be small.
bool nearest_by_pairs(const CellAtoms& atoms, std::span<double> distance);

}  // namespace lf::internal

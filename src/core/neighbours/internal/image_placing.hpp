#pragma once
// Sorting the atoms into the grid's cells, and placing the images of the targets there.
#include <span>

#include "core/neighbours/internal/search_grid.hpp"
#include "core/neighbours/internal/search_tables.hpp"
#include "core/neighbours/neighbour_search.hpp"

namespace lf::internal {

// Sorts the `nfinite` atoms listed in t.finite into slots by grid cell, the targets before all
// the others, each slot starting from the atom's present distance, and pending when
// `all_pending` says that every one is to be searched from (and so lies in the grid's box, the
// box of the atoms searched from widened).
void fill_slots(const Grid& grid, const CellAtoms& atoms, std::span<const double> distance,
                int nfinite, bool all_pending, SearchTables& t);

// Places every image inside the grid's box in the image columns, by cell. `targets` bounds all
// the targets.
void place_images(const Grid& grid, const Bounds& targets, SearchTables& t);

}  // namespace lf::internal

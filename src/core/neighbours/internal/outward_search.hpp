#pragma once
// The search from one atom outward through the grid's cells, layer by layer.
#include <cstdint>

#include "core/neighbours/internal/search_grid.hpp"
#include "core/neighbours/internal/search_tables.hpp"
#include "core/neighbours/neighbour_search.hpp"

namespace lf::internal {

// The search from one atom.
struct Query {
  int slot = 0;
  const double* p = nullptr;
  float q[3] = {};  // offsets in cells
  bool from_target = false;
  double best = kNoNeighbour;
  float reach_squared = 0.0f;  // in cells squared, widened for the single precision
};

// Searches outward from the query's own cell, one layer at a time and only on the sides where the
// reach of the best distance so far goes past the cells already seen, and keeps the result in the
// slot. Returns whether the result is proven: otherwise the atom must be searched again.
bool search_outward(const Grid& grid, SearchTables& t, Query& query);

// The same for a slot not taken into a block.
bool search_alone(const Grid& grid, SearchTables& t, int slot);

}  // namespace lf::internal

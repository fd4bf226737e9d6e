#pragma once
// The search from the atoms of a few neighbouring cells over the block of cells around them.
#include "core/neighbours/internal/search_grid.hpp"
#include "core/neighbours/internal/search_tables.hpp"

namespace lf::internal {

// The atoms whose result a pass could not prove: they are listed at the front of t.pending, and
// `needed` is the width of box that would prove them.
struct Unproven {
  int count = 0;
  double needed = 0.0;
};

// Searches from the pending atoms of a run of cells along the last axis (the box `cells`, one
// cell wide in the first two axes): the targets, then the other atoms.
void search_cells(const Grid& grid, SearchTables& t, const IndexBox& cells, Unproven& unproven);

}  // namespace lf::internal

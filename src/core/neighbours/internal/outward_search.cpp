#include "core/neighbours/internal/outward_search.hpp"

#include <algorithm>

#include "core/basics/table_index.hpp"

namespace lf::internal {
namespace {

// The images of a run of consecutive cells. A distance found from a target also bounds the
// other atom's own search: the distance from m to n's image under -t is the same number (every
// step of image_distance is negated exactly).
void scan(const Grid& grid, SearchTables& t, Query& query, int first_cell, int last_cell) {
  const std::int32_t end = t.image_start[at(last_cell + 1)];
  const float q0 = query.q[0], q1 = query.q[1], q2 = query.q[2];
  for (std::int32_t i = t.image_start[at(first_cell)]; i < end; ++i) {
    const float dx = t.images.x[at(i)] - q0;
    const float dy = t.images.y[at(i)] - q1;
    const float dz = t.images.z[at(i)] - q2;
    if (dx * dx + dy * dy + dz * dz > query.reach_squared) continue;
    const std::uint32_t code = t.images.code[at(i)];
    const int k = static_cast<int>(code >> kTranslationBits);
    if (k == query.slot) continue;
    Slot& other = t.slots[at(k)];
    const double d = distance_from(t, query.slot, code);
    if (query.from_target && d < other.best) other.best = d;
    if (d < query.best) {
      query.best = d;
      query.reach_squared = grid.reach_squared(d);
      if (d == 0.0) return;  // nothing is nearer
    }
  }
}

// Visits the cells of `box` that are not in `skip`.
void visit(const Grid& grid, SearchTables& t, Query& query, const IndexBox& box,
           const IndexBox& skip) {
  for (int i0 = box.lo[0]; i0 <= box.hi[0]; ++i0) {
    const bool in0 = i0 >= skip.lo[0] && i0 <= skip.hi[0];
    for (int i1 = box.lo[1]; i1 <= box.hi[1]; ++i1) {
      // The cells along the last axis are consecutive: one or two runs of them.
      const int row = grid.flat_cell(i0, i1, 0);
      if (in0 && i1 >= skip.lo[1] && i1 <= skip.hi[1]) {
        if (box.lo[2] < skip.lo[2]) scan(grid, t, query, row + box.lo[2], row + skip.lo[2] - 1);
        if (box.hi[2] > skip.hi[2]) scan(grid, t, query, row + skip.hi[2] + 1, row + box.hi[2]);
      } else {
        scan(grid, t, query, row + box.lo[2], row + box.hi[2]);
      }
    }
  }
}

}  // namespace

bool search_outward(const Grid& grid, SearchTables& t, Query& query) {
  const double* p = query.p;
  IndexBox seen;
  for (int r = 0; r < 3; ++r) seen.lo[r] = seen.hi[r] = grid.cell_index(r, p[r]);
  visit(grid, t, query, seen, IndexBox{{1, 1, 1}, {0, 0, 0}});
  while (query.best > 0.0) {
    // Beyond the provable reach nothing found could settle the result.
    const double reach = std::min(grid.radius(query.best), grid.provable);
    IndexBox next = seen;
    bool grows = false;
    for (int r = 0; r < 3; ++r) {
      if (grid.cell_index(r, p[r] - reach) < seen.lo[r]) {
        next.lo[r] = seen.lo[r] - 1;
        grows = true;
      }
      if (grid.cell_index(r, p[r] + reach) > seen.hi[r]) {
        next.hi[r] = seen.hi[r] + 1;
        grows = true;
      }
    }
    if (!grows) break;
    visit(grid, t, query, next, seen);
    seen = next;
  }
  t.slots[at(query.slot)].best = query.best;
  return query.best == 0.0 || grid.radius(query.best) <= grid.provable;
}

bool search_alone(const Grid& grid, SearchTables& t, int slot) {
  Query query;
  query.slot = slot;
  query.p = t.position[at(slot)].data();
  query.from_target = t.slots[at(slot)].target;
  query.best = t.slots[at(slot)].best;
  if (query.best == 0.0) return true;
  for (int r = 0; r < 3; ++r) query.q[r] = static_cast<float>(grid.offset(r, query.p[r]));
  query.reach_squared = grid.reach_squared(query.best);
  return search_outward(grid, t, query);
}

}  // namespace lf::internal

#include "core/neighbours/internal/outward_search.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "core/basics/table_index.hpp"
#include "core/neighbours/internal/image_sorting.hpp"

namespace lf::internal {
namespace {

// The images of a run of consecutive cells. A distance found from a target also bounds the
// other atom's own search: the distance from m to n's image under -t is the same number (every
// step of image_distance is negated exactly).
// Whether image i passes the query's quick test, in single precision.
bool within_quick_reach(const SearchTables& t, const Query& query, std::int32_t i) {
  const float dx = t.images.x[at(i)] - query.q[0];
  const float dy = t.images.y[at(i)] - query.q[1];
  const float dz = t.images.z[at(i)] - query.q[2];
  return dx * dx + dy * dy + dz * dz <= query.reach_squared;
}

// Computes the distance to image i, one that passed the quick test; true once nothing can be
// nearer. A distance found from a target also bounds the other atom's own search: the distance
// from m to n's image under -t is the same number (every step of image_distance is negated
// exactly).
bool measure_image(const Grid& grid, SearchTables& t, Query& query, std::int32_t i) {
  const std::uint32_t code = t.images.code[at(i)];
  const int k = static_cast<int>(code >> kTranslationBits);
  if (k == query.slot) return false;
  Slot& other = t.slots[at(k)];
  const double d = distance_from(t, query.slot, code);
  if (query.from_target && d < other.best) other.best = d;
  if (d < query.best) {
    query.best = d;
    query.reach_squared = grid.reach_squared(d);
  }
  return query.best == 0.0;
}

// The images of a run of consecutive cells.
void scan(const Grid& grid, SearchTables& t, Query& query, int first_cell, int last_cell) {
  const std::int32_t end = t.image_start[at(last_cell + 1)];
  for (std::int32_t i = t.image_start[at(first_cell)]; i < end; ++i)
    if (within_quick_reach(t, query, i) && measure_image(grid, t, query, i)) return;
}

// The distance, in cells, from the offset `q` to cell `i` of an axis: the images of the cell
// have offsets from i to i + 1, give or take the rounding of single precision (`slack`).
double gap_to_cell(double q, int i, double slack) {
  const double below = (i - slack) - q;
  const double above = q - (i + 1 + slack);
  return std::max({below, above, 0.0});
}

// The quick test's reach in cells squared, widened for the rounding of its own sum in single
// precision: what a box of images is compared with before its images are tested.
double widened_reach(const Query& query) {
  return static_cast<double>(query.reach_squared) * (1.0 + 1.0e-5);
}

// Narrows lo..hi, cells of one axis, to those within `h` cells of the offset `q` there, by the
// rule of gap_to_cell. False when none is left.
bool clip_to_reach(double q, double h, double slack, int& lo, int& hi) {
  const double first = std::ceil(q - h - 1.0 - slack);
  const double last = std::floor(q + h + slack);
  if (first > lo) lo = first > hi ? hi + 1 : static_cast<int>(first);
  if (last < hi) hi = last < lo ? lo - 1 : static_cast<int>(last);
  return lo <= hi;
}

// The cells of a row along the last axis that the query's reach can meet: those whose images
// might pass the quick test, a cell being skipped only when all of it lies beyond the reach.
// Without this a query whose reach is long scans every image of the cube around it, where only
// those of the ball can matter: on a dense grid of images far from it, nearly all of them.
// False when no cell of the row can be met.
bool cells_in_reach(const Grid& grid, const Query& query, int i0, int i1, int& lo, int& hi) {
  const double slack = grid.offset_slack;
  const double d0 = gap_to_cell(query.q[0], i0, slack);
  const double d1 = gap_to_cell(query.q[1], i1, slack);
  const double left = widened_reach(query) - d0 * d0 - d1 * d1;
  if (std::isnan(left)) return true;  // nothing is known: the whole row
  if (left < 0.0) return false;
  return clip_to_reach(query.q[2], std::sqrt(left), slack, lo, hi);
}

// The rows of a slab of the first axis that the query's reach can meet, by the same rule.
bool rows_in_reach(const Grid& grid, const Query& query, int i0, int& lo, int& hi) {
  const double slack = grid.offset_slack;
  const double d0 = gap_to_cell(query.q[0], i0, slack);
  const double left = widened_reach(query) - d0 * d0;
  if (std::isnan(left)) return true;
  if (left < 0.0) return false;
  return clip_to_reach(query.q[1], std::sqrt(left), slack, lo, hi);
}

// The index that is `step`-th nearest to `centre` among lo..hi (centre, then one above, one
// below, two above, ...), or nothing once they are all taken.
bool nth_nearest(int lo, int hi, int centre, int step, int& index) {
  centre = std::clamp(centre, lo, hi);
  const int above = hi - centre;
  const int below = centre - lo;
  const int shared = std::min(above, below);
  if (step == 0) {
    index = centre;
  } else if (step <= 2 * shared) {
    index = step % 2 == 1 ? centre + (step + 1) / 2 : centre - step / 2;
  } else {
    const int beyond = step - shared;
    index = above > below ? centre + beyond : centre - beyond;
  }
  return step <= above + below;
}

// A cell with at least this many images is sorted along the widest side of its images' box the
// second time a pass scans it, so that the scans from then on keep to the images near the query
// along that side. A cell scanned once is not worth the sorting.
constexpr std::int32_t kSortedCellImages = 32;

// The values of `bounds_known`: the bounds not made yet, made, made and the images scanned once,
// or the images sorted along axis r (kSortedAlong + r).
constexpr std::uint8_t kBoundsUnknown = 0;
constexpr std::uint8_t kBoundsMade = 1;
constexpr std::uint8_t kScannedOnce = 2;
constexpr std::uint8_t kSortedAlong = 3;

// The bounds of a cell's images, made when first asked for in the pass.
const CellBounds& bounds_of(SearchTables& t, int cell) {
  CellBounds& bounds = t.cell_bounds[at(cell)];
  if (t.bounds_known[at(cell)] != kBoundsUnknown) return bounds;
  for (int r = 0; r < 3; ++r) {
    bounds.lo[r] = std::numeric_limits<float>::infinity();
    bounds.hi[r] = -std::numeric_limits<float>::infinity();
  }
  const std::span<const float> columns[3] = {t.images.x, t.images.y, t.images.z};
  const std::int32_t first = t.image_start[at(cell)];
  const std::int32_t end = t.image_start[at(cell + 1)];
  for (std::int32_t i = first; i < end; ++i)
    for (int r = 0; r < 3; ++r) {
      bounds.lo[r] = std::min(bounds.lo[r], columns[r][at(i)]);
      bounds.hi[r] = std::max(bounds.hi[r], columns[r][at(i)]);
    }
  t.bounds_known[at(cell)] = kBoundsMade;
  return bounds;
}

// The axis along which the images of a cell about to be scanned are sorted, sorting them the
// second time, or -1 while they are not.
int sorted_axis(SearchTables& t, int cell) {
  std::uint8_t& known = t.bounds_known[at(cell)];
  if (known >= kSortedAlong) return known - kSortedAlong;
  const std::int32_t first = t.image_start[at(cell)];
  const std::int32_t count = t.image_start[at(cell + 1)] - first;
  if (count < kSortedCellImages) return -1;
  if (known != kScannedOnce) {
    known = kScannedOnce;
    return -1;
  }
  const CellBounds& bounds = t.cell_bounds[at(cell)];
  int widest = 0;
  for (int r = 1; r < 3; ++r)
    if (bounds.hi[r] - bounds.lo[r] > bounds.hi[widest] - bounds.lo[widest]) widest = r;
  sort_cell_images(t, widest, bounds.lo[widest], bounds.hi[widest], first, count);
  known = static_cast<std::uint8_t>(kSortedAlong + widest);
  return widest;
}

// Whether every image of the cell fails the query's quick test: the box of its images lies
// beyond the reach, widened for the rounding of the test's own sum. An empty cell does.
bool out_of_reach(const CellBounds& bounds, const Query& query) {
  double gaps = 0.0;
  for (int r = 0; r < 3; ++r) {
    const double gap = std::max({static_cast<double>(bounds.lo[r]) - query.q[r],
                                 query.q[r] - static_cast<double>(bounds.hi[r]), 0.0});
    gaps += gap * gap;
  }
  return gaps > widened_reach(query);
}

// The least squared gap from the query to the box of a cell's images along the two axes other
// than `axis`: no image of the cell is nearer across.
double gap_across(const CellBounds& bounds, const Query& query, int axis) {
  double gaps = 0.0;
  for (int r = 0; r < 3; ++r) {
    if (r == axis) continue;
    const double gap = std::max({static_cast<double>(bounds.lo[r]) - query.q[r],
                                 query.q[r] - static_cast<double>(bounds.hi[r]), 0.0});
    gaps += gap * gap;
  }
  return gaps;
}

// Whether an image at `offset` along an axis fails the quick test for the query at `q` there on
// that side: its difference along the axis, squared, and the gap across (gap_across) come to
// more than the widened reach. Its quick square is no smaller than that sum, less the few
// roundings of single precision the widening allows for; and the difference is monotone in the
// offset, so along the sorted images those that fail this way are a run at either end.
bool before_reach(float offset, float q, double room) {
  const double d = static_cast<double>(offset) - q;
  return d < 0.0 && d * d > room;
}
bool past_reach(float offset, float q, double room) {
  const double d = static_cast<double>(offset) - q;
  return d > 0.0 && d * d > room;
}

// Scans the images of a cell sorted along `axis`: from the query's offset along it upwards until
// they fail the quick test, then downwards likewise, so that the nearest along the axis come
// first and narrow the reach. When the query lies off the cell across the axis, the gap across
// leaves only the images near it along the axis. The reach only shrinks, so an image left out
// fails the quick test at the end of the scan too.
void scan_sorted(const Grid& grid, SearchTables& t, Query& query, int cell, int axis) {
  const std::span<const float> key = image_column(t, axis);
  const float q = query.q[axis];
  const double across = gap_across(t.cell_bounds[at(cell)], query, axis);
  const std::int32_t first = t.image_start[at(cell)];
  const std::int32_t end = t.image_start[at(cell + 1)];
  std::int32_t lo = first;
  std::int32_t hi = end;
  while (lo < hi) {  // the first image at or above the query's offset
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (key[at(mid)] < q)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (std::int32_t i = lo; i < end && !past_reach(key[at(i)], q, widened_reach(query) - across);
       ++i)
    if (within_quick_reach(t, query, i) && measure_image(grid, t, query, i)) return;
  for (std::int32_t i = lo;
       i-- > first && !before_reach(key[at(i)], q, widened_reach(query) - across);)
    if (within_quick_reach(t, query, i) && measure_image(grid, t, query, i)) return;
}

// Scans the cells first..last of a row, each only when its images' box is within the reach.
void scan_within_reach(const Grid& grid, SearchTables& t, Query& query, int first, int last) {
  // The images of consecutive cells are consecutive: a run without any is passed at once.
  if (t.image_start[at(first)] == t.image_start[at(last + 1)]) return;
  for (int cell = first; cell <= last && query.best > 0.0; ++cell) {
    if (t.image_start[at(cell)] == t.image_start[at(cell + 1)]) continue;  // no image
    if (out_of_reach(bounds_of(t, cell), query)) continue;
    const int axis = sorted_axis(t, cell);
    if (axis >= 0)
      scan_sorted(grid, t, query, cell, axis);
    else
      scan(grid, t, query, cell, cell);
  }
}

// Visits the cells of `box` that are not in `skip`, the rows nearest the query first, so that a
// near image found early narrows the reach for the rows farther off. The rows of a slab that
// the reach cannot meet are not visited.
void visit(const Grid& grid, SearchTables& t, Query& query, const IndexBox& box,
           const IndexBox& skip) {
  const int c0 = grid.cell_index(0, query.p[0]);
  const int c1 = grid.cell_index(1, query.p[1]);
  int i0 = 0;
  for (int step0 = 0; nth_nearest(box.lo[0], box.hi[0], c0, step0, i0); ++step0) {
    const bool in0 = i0 >= skip.lo[0] && i0 <= skip.hi[0];
    int lo1 = box.lo[1];
    int hi1 = box.hi[1];
    if (!rows_in_reach(grid, query, i0, lo1, hi1)) continue;
    int i1 = 0;
    for (int step1 = 0; nth_nearest(lo1, hi1, c1, step1, i1); ++step1) {
      // The cells along the last axis are consecutive: one or two runs of them, and a row of
      // the box without images is passed before its reach is worked out.
      const int row = grid.flat_cell(i0, i1, 0);
      if (t.image_start[at(row + box.lo[2])] == t.image_start[at(row + box.hi[2] + 1)]) continue;
      int lo = box.lo[2];
      int hi = box.hi[2];
      if (!cells_in_reach(grid, query, i0, i1, lo, hi)) continue;
      if (in0 && i1 >= skip.lo[1] && i1 <= skip.hi[1]) {
        const int below = std::min(hi, skip.lo[2] - 1);
        const int above = std::max(lo, skip.hi[2] + 1);
        if (lo <= below) scan_within_reach(grid, t, query, row + lo, row + below);
        if (above <= hi) scan_within_reach(grid, t, query, row + above, row + hi);
      } else {
        scan_within_reach(grid, t, query, row + lo, row + hi);
      }
      if (query.best == 0.0) return;  // nothing is nearer
    }
  }
}

}  // namespace

bool search_outward(const Grid& grid, SearchTables& t, Query& query) {
  const double* p = query.p;
  const double provable = grid.provable_at(p);
  IndexBox seen;
  for (int r = 0; r < 3; ++r) seen.lo[r] = seen.hi[r] = grid.cell_index(r, p[r]);
  visit(grid, t, query, seen, IndexBox{{1, 1, 1}, {0, 0, 0}});
  // Layers are added one at a time while they bring nearer images, and twice as many each time
  // one brings none, so that a query far from every image reaches them in a few steps.
  int step = 1;
  while (query.best > 0.0) {
    // Beyond the provable reach nothing found could settle the result.
    const double reach = std::min(grid.radius(query.best), provable);
    IndexBox next = seen;
    bool grows = false;
    for (int r = 0; r < 3; ++r) {
      const int lowest = grid.cell_index(r, p[r] - reach);
      const int highest = grid.cell_index(r, p[r] + reach);
      if (lowest < seen.lo[r]) {
        next.lo[r] = std::max(lowest, seen.lo[r] - step);
        grows = true;
      }
      if (highest > seen.hi[r]) {
        next.hi[r] = std::min(highest, seen.hi[r] + step);
        grows = true;
      }
    }
    if (!grows) break;
    const double before = query.best;
    visit(grid, t, query, next, seen);
    seen = next;
    if (query.best == before && step < (1 << 20)) step *= 2;
  }
  t.slots[at(query.slot)].best = query.best;
  return query.best == 0.0 || grid.radius(query.best) <= provable;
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

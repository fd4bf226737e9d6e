#include "core/neighbours/internal/search_grid.hpp"

#include <cmath>
#include <functional>

#include "core/neighbours/neighbour_search.hpp"

namespace lf::internal {

Grid::Grid(const Bounds& queries, double width, double cell, double scale, double rounding,
           int max_cells)
    : margin(rounding) {
  whole_reach = 2.0 * radius(kNoNeighbour) * (1.0 - kRelativeMargin);
  provable = whole_reach;
  double extent[3];
  for (int r = 0; r < 3; ++r) {
    lo[r] = queries.lo[r] - width;
    hi[r] = queries.hi[r] + width;
    extent[r] = hi[r] - lo[r];
    provable = std::min({provable, (queries.lo[r] - lo[r]) * (1.0 - kRelativeMargin),
                         (hi[r] - queries.hi[r]) * (1.0 - kRelativeMargin)});
  }
  pass_margin = kRelativeMargin * (2.0 * scale + 2.0 * width) + kTinyMargin;

  // A search to the full reach of the box should not meet more than a few thousand cells.
  cell = std::max(cell, provable / 8.0);
  for (int r = 0; r < 3; ++r) cell = std::max(cell, extent[r] * 1.0e-6);
  if (!(cell > 0.0)) cell = 1.0;
  const auto most = static_cast<double>(max_cells);
  double count[3];
  for (;;) {
    double total = 1.0;
    for (int r = 0; r < 3; ++r) {
      count[r] = std::max(1.0, std::ceil(extent[r] / cell));
      total *= count[r];
    }
    if (total <= most) break;
    cell *= 1.01 * std::cbrt(total / most);
  }
  for (int r = 0; r < 3; ++r) {
    dims[r] = static_cast<int>(count[r]);
    last_cell[r] = count[r] - 1.0;
  }
  inverse_cell = 1.0 / cell;
  // Offsets are below the cell counts; single precision rounds each to 2^-24 of that, and the
  // differences and squares of the quick rejection add a few more such roundings.
  const double largest = std::max({count[0], count[1], count[2]}) + 1.0;
  offset_slack = 8.0 * 0x1.0p-24 * largest + 1.0e-15;
}

double cell_size_for(const Bounds& box, int count, double per_cell) {
  double e[3];
  for (int r = 0; r < 3; ++r) e[r] = box.hi[r] - box.lo[r];
  std::sort(e, e + 3, std::greater<>());
  const double share = per_cell / count;
  double cell = std::cbrt(share * e[0] * e[1] * e[2]);
  if (cell > e[2]) cell = std::sqrt(share * e[0] * e[1]);
  if (cell > e[1]) cell = share * e[0];
  if (cell > e[0]) cell = 0.0;
  return cell;
}

}  // namespace lf::internal

#pragma once
// The grid of one pass of the search: a box of Cartesian cells around the atoms searched from,
// the reach within which it can prove a result, and the allowances for rounding.
#include <algorithm>
#include <array>
#include <limits>

#include "core/basics/table_index.hpp"
#include "core/neighbours/search_allowances.hpp"

namespace lf::internal {

inline constexpr double kNone = std::numeric_limits<double>::infinity();

// The search radius that covers every image whose computed distance is below `best`, `margin`
// being the rounding allowance of a distance.
inline double search_radius(double best, double margin) {
  return best * (1.0 + kRelativeMargin) + margin;
}

// The least and greatest of each coordinate of the finite points taken.
struct Bounds {
  double lo[3] = {kNone, kNone, kNone};
  double hi[3] = {-kNone, -kNone, -kNone};
  void take(const std::array<double, 3>& c) {
    for (int r = 0; r < 3; ++r) {
      lo[r] = std::min(lo[r], c[at(r)]);
      hi[r] = std::max(hi[r], c[at(r)]);
    }
  }
};

struct IndexBox {
  int lo[3];
  int hi[3];
};

struct Grid {
  // The box of the atoms searched from, widened by `width`, cut into cubes of about `cell`.
  // `scale` bounds the coordinates and sums involved, `margin` is the rounding allowance of a
  // distance, and the cells are no more than `max_cells`.
  Grid(const Bounds& queries, double width, double cell, double scale, double margin,
       int max_cells);

  // The search radius that covers every image whose computed distance is below `best`.
  double radius(double best) const { return search_radius(best, margin); }
  // The squared offset, in cells and single precision, that an image at the given distance may
  // have in the quick test: the reach of the distance, widened for the rounding of the offsets.
  float reach_squared(double best) const {
    const double reach = (radius(best) * inverse_cell + offset_slack) * (1.0 + 1.0e-6);
    return static_cast<float>(reach * reach);
  }

  int cell_count() const { return dims[0] * dims[1] * dims[2]; }
  // Clamped to the grid; monotone in x. A NaN would give 0.
  int cell_index(int r, double x) const { return cell_at_offset(r, offset(r, x)); }
  // The same from the coordinate's offset in cells.
  int cell_at_offset(int r, double c) const {
    return static_cast<int>(std::min(std::max(0.0, c), last_cell[r]));
  }
  int flat_cell(int i0, int i1, int i2) const { return (i0 * dims[1] + i1) * dims[2] + i2; }
  int cell_of(const double* p) const {
    return flat_cell(cell_index(0, p[0]), cell_index(1, p[1]), cell_index(2, p[2]));
  }
  bool inside(const double* p) const {
    bool in = true;
    for (int r = 0; r < 3; ++r) in = in & (p[r] >= lo[r]) & (p[r] <= hi[r]);
    return in;
  }
  // The reach within which a search from p can prove its result: an image left out of the box
  // lies beyond one of its faces, so it is farther from p than the nearest face. At least
  // `provable` for the atoms searched from, and far more for those deep inside a large box.
  double provable_at(const double* p) const {
    double reach = whole_reach;
    for (int r = 0; r < 3; ++r)
      reach = std::min({reach, (p[r] - lo[r]) * (1.0 - kRelativeMargin),
                        (hi[r] - p[r]) * (1.0 - kRelativeMargin)});
    return reach;
  }

  // A coordinate's offset from the grid's corner, in cells.
  double offset(int r, double x) const { return (x - lo[r]) * inverse_cell; }

  double lo[3], hi[3];
  double inverse_cell = 1.0;
  int dims[3] = {1, 1, 1};
  double last_cell[3] = {};  // dims - 1
  double margin = 0.0;
  // The reach within which a result can be proven for every atom searched from: an image left
  // out of the box is farther. No search needs more than whole_reach.
  double provable = 0.0;
  double whole_reach = 0.0;
  double pass_margin = 0.0;   // the rounding allowance of an image's coordinates
  double offset_slack = 0.0;  // in cells
};

// The cell edge that gives about `per_cell` of `count` points to a cell of the box they fill,
// taking the box as flat or thin when it is so; 0 when they are all at one place.
double cell_size_for(const Bounds& box, int count, double per_cell);

}  // namespace lf::internal

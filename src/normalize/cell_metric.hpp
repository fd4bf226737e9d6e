#pragma once
// Distances between fractional positions of a cell, in angstrom.
#include <array>

namespace lf::normalize {

using Fractional = std::array<double, 3>;

class CellMetric {
 public:
  // a, b, c in angstrom, alpha, beta, gamma in degrees.
  explicit CellMetric(const std::array<double, 6>& cell);

  // The squared length (angstrom^2) of a fractional difference, taken to the nearest lattice
  // point component by component (what is meant for the short distances measured here).
  double squared_distance(const Fractional& difference) const;

  // How far, in cell units along each axis, a point within `distance` angstrom can lie.
  Fractional reach(double distance) const;

 private:
  double g_[3][3];  // the metric tensor
  Fractional inverse_diagonal_{};
};

}  // namespace lf::normalize

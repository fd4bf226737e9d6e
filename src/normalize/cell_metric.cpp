/*
 * Builds the metric tensor of a cell once, so that later calls measure fractional differences
 * without Cartesian coordinates. The constructor also keeps the diagonal of the tensor's inverse,
 * from which reach bounds a search along each axis.
 */
#include "normalize/cell_metric.hpp"

#include <cmath>

namespace lf::normalize {

CellMetric::CellMetric(const std::array<double, 6>& cell) {
  constexpr double kRadian = 3.14159265358979323846 / 180.0;
  const double length[3] = {cell[0], cell[1], cell[2]};
  const double cosine[3] = {std::cos(cell[3] * kRadian), std::cos(cell[4] * kRadian),
                            std::cos(cell[5] * kRadian)};
  // The angle between axes r and c is the one opposite the third axis.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      g_[r][c] = r == c ? length[r] * length[r] : length[r] * length[c] * cosine[3 - r - c];
  const double det = g_[0][0] * (g_[1][1] * g_[2][2] - g_[1][2] * g_[2][1]) -
                     g_[0][1] * (g_[1][0] * g_[2][2] - g_[1][2] * g_[2][0]) +
                     g_[0][2] * (g_[1][0] * g_[2][1] - g_[1][1] * g_[2][0]);
  for (int r = 0; r < 3; ++r) {
    const int p = (r + 1) % 3, q = (r + 2) % 3;
    // The cofactor of diagonal element r, from the other two axes in cyclic order. A determinant
    // that is not positive means a cell without volume, whose reach becomes infinite for a
    // positive distance.
    const double minor = g_[p][p] * g_[q][q] - g_[p][q] * g_[q][p];
    inverse_diagonal_[static_cast<std::size_t>(r)] = det > 0.0 ? minor / det : INFINITY;
  }
}

double CellMetric::squared_distance(const Fractional& difference) const {
  double d[3];
  for (int r = 0; r < 3; ++r) {
    const double v = difference[static_cast<std::size_t>(r)];
    // Whole cells drop out: 0.9 becomes -0.1, and 1.2 becomes 0.2.
    d[r] = v - std::round(v);
  }
  double sum = 0.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) sum += d[r] * g_[r][c] * d[c];
  return sum;
}

Fractional CellMetric::reach(double distance) const {
  Fractional out{};
  // With right angles and a = 10, the inverse diagonal is 0.01, so a distance of 1 reaches 0.1 of
  // the cell.
  for (std::size_t r = 0; r < 3; ++r) out[r] = distance * std::sqrt(inverse_diagonal_[r]);
  return out;
}

}  // namespace lf::normalize

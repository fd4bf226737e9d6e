#pragma once
// When two positions of one site are the same atom of the cell.
#include <array>
#include <cstddef>

#include "core/run/nearest_integer.hpp"

namespace lf {

using Position = std::array<double, 3>;

// A new position is the same atom as a kept one when the squared distance of their difference,
// reduced to the nearest lattice point in cell units, is at most 1.0e-8. The nearest integer is
// taken in floating point, so no difference can overflow a conversion. The sum only grows term
// by term, so once one term exceeds the limit the sum will too, and the rest need not be formed.
inline bool same_atom(const Position& a, const Position& b) {
  constexpr double kSameAtom = 1.0e-8;
  double q = 0.0;
  for (std::size_t r = 0; r < 3; ++r) {
    q = q + square_distance_to_integer(a[r] - b[r]);
    if (!(q <= kSameAtom)) return false;
  }
  return true;
}

}  // namespace lf

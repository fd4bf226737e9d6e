#pragma once
// The nearest integer to a real, halves away from zero, as std::round gives it but inline: the
// cell filling's duplicate test takes it three times for every pair of candidates.
#include <cmath>
#include <cstdint>

namespace lf {

inline double nearest_integer(double x) {
  const double magnitude = std::fabs(x);
  // From 2^52 on every double is a whole number. NaN fails the test too; the addition gives it
  // back quiet, as the library does.
  if (!(magnitude < 4503599627370496.0)) return x + 0.0;
  // Below 2^52 the truncation is exact, and so is the distance to it.
  double whole = static_cast<double>(static_cast<std::int64_t>(magnitude));
  if (magnitude - whole >= 0.5) whole += 1.0;
  return std::copysign(whole, x);
}

}  // namespace lf

#pragma once
// The nearest integer to a real, halves away from zero, as std::round gives it but inline, and
// the square of the distance to it, which the cell filling's duplicate test forms for every
// pair of candidates.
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

// (d - nearest_integer(d))^2, bit for bit, with fewer steps. Only the square is needed, so a
// half may go either way: adding and subtracting 1.5 * 2^52 rounds to the nearest integer (a
// half to the even one), which differs from the nearest integer with halves away from zero
// only in the sign of a distance of exactly one half. The distance is exact either way.
inline double square_distance_to_integer(double d) {
  constexpr double kRounder = 6755399441055744.0;  // 1.5 * 2^52
  // From 2^51 on (and for infinities and NaN) the sum would leave the range where it rounds to
  // whole numbers.
  const double e =
      std::fabs(d) < 2251799813685248.0 ? d - ((d + kRounder) - kRounder) : d - nearest_integer(d);
  return e * e;
}

}  // namespace lf

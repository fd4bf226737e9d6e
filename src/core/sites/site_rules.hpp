#pragma once
// The rules an atom-site row is read by, in one place for the conversion and for whoever
// compares a reading with it: the characters that end the list, the blanked columns, the
// occupancy limit and the snapping of coordinates to thirds.
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/basics/plain_build.hpp"
#include "core/run/nearest_integer.hpp"

namespace lf {

// A row whose first column holds one of these ends the site list ("loop_", a tag, a comment).
inline bool ends_site_list(char column_1) {
  return column_1 == 'l' || column_1 == '_' || column_1 == '#';
}

// Before its coordinates are read, a row's parenthesised uncertainties are blanked within these
// columns (1-based): a label's own parentheses in columns 1 to 10 are kept.
inline constexpr int kBlankedFirstColumn = 11;
inline constexpr int kBlankedLastColumn = 60;

inline constexpr double kPartialOccupancy = 0.8999999761581421;     // 0.9 in single precision
inline constexpr double kThirdsTolerance = 0.00011999999696854502;  // 1.2e-4 in single precision

// An occupancy below the limit makes the run write its partial-occupancy title.
inline bool is_partial_occupancy(double occupancy) {
  return occupancy < kPartialOccupancy;
}

// A coordinate within the tolerance of a third (in units of three times itself) becomes that
// third to full precision. A value whose nearest integer to 3v is no 32-bit integer (or that is
// not finite) is left alone. The rule step by step: the plain reference of snapped_to_thirds.
inline double snapped_to_thirds_plainly(double v) {
  const double t = 3.0 * v;
  const double n = nearest_integer(t);
  if (!(n >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
        n <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
    return v;
  // The integer, not the rounded real, is divided: a snapped zero is never negative.
  if (std::fabs(t - n) < kThirdsTolerance) return static_cast<std::int32_t>(n) / 3.0;
  return v;
}

// The same in fewer steps where 3v lies well within the 32-bit integers: adding and taking away
// 1.5 * 2^52 rounds it to an integer, a half to the even one, which is the nearest integer
// whenever the distance to it is within the tolerance (a half is far outside it).
inline double snapped_to_thirds(double v) {
  if constexpr (kPlainBuild) return snapped_to_thirds_plainly(v);
  constexpr double kRounder = 6755399441055744.0;  // 1.5 * 2^52
  constexpr double kWithinIntegers = 2147483647.0;
  const double t = 3.0 * v;
  if (!(std::fabs(t) < kWithinIntegers)) return snapped_to_thirds_plainly(v);
  const double n = (t + kRounder) - kRounder;
  if (std::fabs(t - n) < kThirdsTolerance) return static_cast<std::int32_t>(n) / 3.0;
  return v;
}

}  // namespace lf

/*
 * Holds two fast rounding helpers to the results of std::round, bit for bit. One helper rounds a
 * double to the nearest integer, the other gives the squared distance to that integer. Each is run
 * over hand-picked edge values with their neighbouring doubles, then over many generated values. A
 * mismatch prints the input in hexadecimal floating point, so the exact double can be reproduced.
 */
#include "core/run/nearest_integer.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "support/fixed_point_values.hpp"

namespace lf {
namespace {

// Bit for bit what std::round gives, the sign of a zero and the payload of a NaN included.
void expect_as_round(double x) {
  // Bits are compared because == would take -0.0 for 0.0 and would fail on two identical NaNs.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(nearest_integer(x)),
            std::bit_cast<std::uint64_t>(std::round(x)))
      << std::hexfloat << x;
}

TEST(NearestInteger, HalvesAwayFromZeroAndEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  // 0.49999999999999994 is the double just below 0.5: adding 0.5 to it rounds up to 1.0, so a
  // plain floor(x + 0.5) would give 1 instead of 0. From 2^52 = 4503599627370496 on, every double
  // is already an integer.
  const double edges[] = {0.0,
                          0.5,
                          1.5,
                          2.5,
                          0.49999999999999994,
                          0.5000000000000001,
                          1e-300,
                          std::numeric_limits<double>::denorm_min(),
                          4503599627370495.5,
                          4503599627370496.0,
                          4503599627370497.0,
                          9007199254740993.0,
                          1e300,
                          std::numeric_limits<double>::max(),
                          inf,
                          std::numeric_limits<double>::quiet_NaN()};
  for (double x : edges) {
    expect_as_round(x);
    expect_as_round(-x);
    expect_as_round(std::nextafter(x, inf));
    expect_as_round(std::nextafter(x, -inf));
  }
  EXPECT_EQ(nearest_integer(-2.5), -3.0);
  // The result is -0.0, whose sign an == comparison could not see.
  EXPECT_TRUE(std::signbit(nearest_integer(-0.25)));
}

TEST(NearestInteger, SameAsRoundOnManyValues) {
  fixed_point_values::Generator values(52);
  for (int i = 0; i < 200000; ++i) expect_as_round(values.next_value());
  // Differences of coordinates, as the duplicate test forms them.
  for (int i = 0; i < 200000; ++i) expect_as_round(4.0 * values.unit() - 2.0);
}

// The square of the distance, halves and the edges of the quick range included.
TEST(NearestInteger, SquareOfTheDistanceAsWithRound) {
  auto expect_square = [](double d) {
    // For example 2.5 rounds to 3, so e is -0.5 and the square 0.25; an infinity gives inf - inf,
    // a NaN.
    const double e = d - std::round(d);
    const double want = e * e;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(square_distance_to_integer(d)),
              std::bit_cast<std::uint64_t>(want))
        << std::hexfloat << d;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double edges[] = {0.0,
                          0.5,
                          1.5,
                          2.5,
                          0.49999999999999994,
                          1e-4,
                          0.9999,
                          2251799813685247.5,
                          2251799813685248.0,
                          4503599627370495.5,
                          4503599627370496.0,
                          1e300,
                          inf,
                          std::numeric_limits<double>::quiet_NaN()};
  for (double x : edges)
    for (double d : {x, -x, std::nextafter(x, inf), std::nextafter(x, -inf)}) {
      expect_square(d);
      expect_square(-d);
    }
  fixed_point_values::Generator values(8);
  for (int i = 0; i < 200000; ++i) {
    expect_square(values.next_value());
    expect_square(4.0 * values.unit() - 2.0);
    // Dividing by 8 is exact in binary, so ties are really hit: 12 / 8 is 1.5, with square 0.25.
    expect_square(static_cast<double>(values.below(2000) - 1000) / 8.0);  // halves and quarters
  }
}

}  // namespace
}  // namespace lf

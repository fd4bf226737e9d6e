// A coordinate near a third is snapped to it by a shortcut that rounds three times the value in
// one addition; it must give what the rule step by step gives, bit for bit, on values on both
// sides of the tolerance around every kind of third, on halves (where the two roundings part),
// on values near the ends of the 32-bit integers, and on zeros, infinities and NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "core/sites/site_rules.hpp"

namespace lf {
namespace {

void expect_same_snap(double v) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(snapped_to_thirds(v)),
            std::bit_cast<std::uint64_t>(snapped_to_thirds_plainly(v)))
      << std::hexfloat << v;
}

TEST(ThirdsShortcut, SnapsAsTheRuleStepByStep) {
  std::mt19937_64 random(3);
  std::uniform_int_distribution<int> small(-40, 40);
  std::uniform_real_distribution<double> offset(-2.0, 2.0);
  for (int round = 0; round < 200000; ++round) {
    // Around a third, or around a half-way point between thirds, within a few tolerances.
    const double whole = small(random) + (round % 3 == 0 ? 0.5 : 0.0);
    const double v = (whole + offset(random) * kThirdsTolerance) / 3.0;
    expect_same_snap(v);
    expect_same_snap(std::nextafter(v, 1.0));
    if (testing::Test::HasFailure()) break;
  }
}

TEST(ThirdsShortcut, SnapsTheEdgeValuesAsTheRule) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kLimit = 2147483647.0;
  for (const double v : {0.0,
                         -0.0,
                         1.0 / 3.0,
                         -1.0 / 3.0,
                         2.0 / 3.0,
                         0.5,
                         -0.5,
                         1.0 / 6.0,
                         -1.0 / 6.0,
                         kThirdsTolerance / 3.0,
                         -kThirdsTolerance / 3.0,
                         kLimit / 3.0,
                         -kLimit / 3.0,
                         (kLimit + 1.0) / 3.0,
                         -(kLimit + 1.0) / 3.0,
                         (kLimit - 0.5) / 3.0,
                         1e10,
                         -1e10,
                         1e300,
                         4.9e-324,
                         kInf,
                         -kInf,
                         std::numeric_limits<double>::quiet_NaN()}) {
    expect_same_snap(v);
    expect_same_snap(std::nextafter(v, kInf));
    expect_same_snap(std::nextafter(v, -kInf));
  }
}

TEST(ThirdsShortcut, SnapsNearThirdsAndLeavesOthers) {
  EXPECT_EQ(snapped_to_thirds(0.33333), 1.0 / 3.0);
  EXPECT_EQ(snapped_to_thirds(-0.66667), -2.0 / 3.0);
  EXPECT_EQ(snapped_to_thirds(0.3335), 0.3335);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(snapped_to_thirds(-0.00001)), 0u);  // a positive zero
}

}  // namespace
}  // namespace lf

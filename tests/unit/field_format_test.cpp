/*
 * Checks the exact text format_fixed gives for a value, a width and a number of decimals.
 */
#include "records/field_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lf {
namespace {

std::string fixed(double v, int w, int d) {
  char buf[kMaxFieldWidth];
  return std::string(format_fixed(v, w, d, buf));
}

TEST(FixedPoint, RoundsAndSigns) {
  EXPECT_EQ(fixed(-4e-6, 10, 5), "  -0.00000");
  EXPECT_EQ(fixed(-0.0, 10, 5), "  -0.00000");
  EXPECT_EQ(fixed(6e-6, 10, 5), "   0.00001");
  EXPECT_EQ(fixed(-1.5, 10, 5), "  -1.50000");
  // An exact tie between 0.062 and 0.063 goes away from zero.
  EXPECT_EQ(fixed(0.0625, 7, 3), "  0.063");
  EXPECT_EQ(fixed(-0.0625, 7, 3), " -0.063");
  // 1000000.00000 needs 13 columns, so the ten-column field is filled with stars.
  EXPECT_EQ(fixed(1e6, 10, 5), "**********");
  EXPECT_EQ(fixed(0.5, 10, 5), "   0.50000");
}

}  // namespace
}  // namespace lf

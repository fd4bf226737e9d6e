#include "core/text_out/field_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "support/fixed_point_values.hpp"

namespace lf {
namespace {

std::string fixed(double v, int w, int d) {
  char buf[kMaxFieldWidth];
  return std::string(format_fixed(v, w, d, buf));
}

std::string integer(std::int32_t v, int w) {
  char buf[kMaxFieldWidth];
  return std::string(format_integer(v, w, buf));
}

std::string logical(bool v, int w) {
  char buf[kMaxFieldWidth];
  return std::string(format_logical(v, w, buf));
}

TEST(FixedPoint, RoundsAndSigns) {
  EXPECT_EQ(fixed(-4e-6, 10, 5), "  -0.00000");
  EXPECT_EQ(fixed(-0.0, 10, 5), "  -0.00000");
  EXPECT_EQ(fixed(6e-6, 10, 5), "   0.00001");
  EXPECT_EQ(fixed(-1.5, 10, 5), "  -1.50000");
  EXPECT_EQ(fixed(0.0625, 7, 3), "  0.063");
  EXPECT_EQ(fixed(-0.0625, 7, 3), " -0.063");
  EXPECT_EQ(fixed(1e6, 10, 5), "**********");
  EXPECT_EQ(fixed(0.5, 10, 5), "   0.50000");
}

struct FixedCase {
  double value;
  int width;
  int decimals;
  const char* expected;
};

TEST(FixedPoint, Table) {
  const FixedCase cases[] = {
      // Zero and plain values.
      {0.0, 10, 5, "   0.00000"},
      {1.0, 20, 14, "    1.00000000000000"},
      {-3.25, 20, 14, "   -3.25000000000000"},
      {0.1, 20, 14, "    0.10000000000000"},
      {123.45678, 8, 4, "123.4568"},
      {1.0 / 3.0, 10, 5, "   0.33333"},
      // Halves go away from zero: 0.125 and -0.125 are exact ties at two decimals.
      {0.125, 5, 2, " 0.13"},
      {-0.125, 6, 2, " -0.13"},
      // 2.675 is stored just below the tie, so it rounds down.
      {2.675, 7, 2, "   2.67"},
      // Small negatives that round to zero keep the minus sign; positive ones just below the
      // half of the last digit stay zero.
      {-0.00004, 8, 4, " -0.0000"},
      {-4e-7, 10, 5, "  -0.00000"},
      {4e-6, 10, 5, "   0.00000"},
      {5e-6, 10, 5, "   0.00001"},
      // A carry that adds a digit in front.
      {9.9996, 6, 3, "10.000"},
      {9.99999, 10, 5, "   9.99999"},
      {9.999995, 10, 5, "  10.00000"},
      {-9.9996, 7, 3, "-10.000"},
      {99.9996, 6, 3, "******"},
      // The leading zero is written only when a column is left over.
      {-0.5, 8, 5, "-0.50000"},
      {-0.5, 7, 5, "-.50000"},
      {-0.5, 6, 5, "******"},
      {0.5, 7, 5, "0.50000"},
      {0.5, 6, 5, ".50000"},
      {-0.0, 7, 5, "-.00000"},
      // The field is full exactly, or one column short.
      {-12345.5, 10, 4, "**********"},
      {-1234.5, 10, 5, "**********"},
      {-123.5, 10, 5, "-123.50000"},
      {99999.99999, 11, 5, "99999.99999"},
      // The 23-digit intermediate: 1e7 + 2^-24 is 10000000.000000059604644775390625, whose 23
      // significant digits end in ...59604645, which then rounds up to ...5960465.
      {10000000.00000006, 24, 14, " 10000000.00000005960465"},
      // Beyond 23 significant digits the integer is padded with zeros: 1e25 is stored as
      // 10000000000000000905969664.
      {1e25, 40, 5, "        10000000000000000905970000.00000"},
      // Large magnitudes that cannot fit.
      {1e300, 20, 14, "********************"},
      {-std::numeric_limits<double>::max(), 8, 4, "********"},
      // The smallest subnormal is a zero in any field.
      {4.9406564584124654e-324, 8, 4, "  0.0000"},
      {-4.9406564584124654e-324, 8, 4, " -0.0000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixed(c.value, c.width, c.decimals), c.expected)
        << c.value << " in f" << c.width << "." << c.decimals;
}

TEST(FixedPoint, NonFiniteByWidth) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const FixedCase cases[] = {
      {nan, 1, 0, "*"},
      {nan, 2, 0, "**"},
      {nan, 3, 1, "NaN"},
      {nan, 7, 3, "    NaN"},
      {nan, 10, 5, "       NaN"},
      {-nan, 10, 5, "       NaN"},
      {inf, 1, 0, "*"},
      {inf, 2, 0, "**"},
      {inf, 3, 1, "Inf"},
      {inf, 4, 1, "+Inf"},
      {inf, 7, 3, "   +Inf"},
      {inf, 8, 4, "    +Inf"},
      {inf, 9, 4, "+Infinity"},
      {inf, 10, 5, " +Infinity"},
      {inf, 20, 14, "           +Infinity"},
      {-inf, 2, 0, "**"},
      {-inf, 3, 1, "***"},
      {-inf, 4, 1, "-Inf"},
      {-inf, 7, 3, "   -Inf"},
      {-inf, 8, 4, "    -Inf"},
      {-inf, 9, 4, "-Infinity"},
      {-inf, 10, 5, " -Infinity"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixed(c.value, c.width, c.decimals), c.expected)
        << c.value << " in f" << c.width << "." << c.decimals;
}

// The renderer takes its digits straight from the binary value where it can; it must give the
// field that the 23-significant-digit form gives, on every kind of value.
TEST(FixedPoint, SameAsFromTwentyThreeDigits) {
  using fixed_point_values::Field;
  fixed_point_values::Generator values(2026);
  auto same = [&](double v, Field f) {
    char fast[kFieldRoom];
    char reference[kMaxFieldWidth];
    internal::put_fixed_quickly(v, f.width, f.decimals, fast);
    const std::string_view got(fast, static_cast<std::size_t>(f.width));
    std::string_view want = format_fixed_from_23_digits(v, f.width, f.decimals, reference);
    if (got == want) return true;
    char shown[40];
    std::snprintf(shown, sizeof shown, "%a", v);
    ADD_FAILURE() << shown << " in f" << f.width << "." << f.decimals << ": \"" << got
                  << "\" instead of \"" << want << "\"";
    return false;
  };
  for (int i = 0; i < 150000; ++i) {
    const double v = values.next_value();
    for (Field f : fixed_point_values::kConverterFields) ASSERT_TRUE(same(v, f));
    ASSERT_TRUE(same(v, values.any_field()));
    const auto pair = values.long_scaled();
    ASSERT_TRUE(same(pair.value, pair.field));
  }
}

TEST(Integer, RightAlignedOrAsterisks) {
  EXPECT_EQ(integer(5010, 3), "***");
  EXPECT_EQ(integer(-1, 3), " -1");
  EXPECT_EQ(integer(0, 3), "  0");
  EXPECT_EQ(integer(999, 3), "999");
  EXPECT_EQ(integer(-99, 3), "-99");
  EXPECT_EQ(integer(-100, 3), "***");
  EXPECT_EQ(integer(42, 5), "   42");
  EXPECT_EQ(integer(7, 1), "7");
  EXPECT_EQ(integer(-7, 1), "*");
  EXPECT_EQ(integer(INT32_MIN, 11), "-2147483648");
  EXPECT_EQ(integer(INT32_MIN, 10), "**********");
  EXPECT_EQ(integer(INT32_MAX, 12), "  2147483647");
}

// The integer digits laid out eight at a time must give the field the plain way gives.
TEST(Integer, SameAsThePlainWay) {
  std::uint64_t state = 7;
  auto same = [](std::int32_t v, int width) {
    char fast[kFieldRoom];
    char reference[kMaxFieldWidth];
    internal::put_integer_quickly(v, width, fast);
    EXPECT_EQ(std::string_view(fast, static_cast<std::size_t>(width)),
              format_integer_plainly(v, width, reference))
        << v << " in i" << width;
  };
  for (std::int32_t v :
       {0, 1, -1, 9, 10, -10, 99999999, 100000000, -99999999, INT32_MIN, INT32_MAX})
    for (int width = 1; width <= 14; ++width) same(v, width);
  for (int i = 0; i < 100000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const auto v = static_cast<std::int32_t>(state >> 32) >> static_cast<int>(state % 31);
    same(v, 1 + static_cast<int>((state >> 8) % 12));
  }
}

TEST(Logical, LetterAtTheRight) {
  EXPECT_EQ(logical(true, 1), "T");
  EXPECT_EQ(logical(false, 1), "F");
  EXPECT_EQ(logical(false, 3), "  F");
  EXPECT_EQ(logical(true, 4), "   T");
}

}  // namespace
}  // namespace lf

#include "core/text_out/compiled_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "support/fixed_point_values.hpp"

namespace lf {
namespace {

// The field shapes the word-wise ways are compared on: every fixed-point field the converter
// writes, the edges of their reach (no columns or one in front of the point, eight of them, no
// decimals, 8 and 16 of them, 19 digits in all), and shapes beyond it, which take the general
// way.
template <int Width, int Decimals>
struct Shape {
  static constexpr int kWidth = Width;
  static constexpr int kDecimals = Decimals;
};

template <typename... Shapes>
struct ShapeList {};

using FixedShapes =
    ShapeList<Shape<10, 5>, Shape<20, 14>, Shape<7, 3>, Shape<8, 4>, Shape<10, 3>, Shape<1, 0>,
              Shape<2, 0>, Shape<9, 0>, Shape<2, 1>, Shape<3, 1>, Shape<4, 3>, Shape<5, 3>,
              Shape<6, 5>, Shape<8, 7>, Shape<9, 7>, Shape<9, 8>, Shape<10, 8>, Shape<17, 8>,
              Shape<12, 3>, Shape<17, 16>, Shape<18, 16>, Shape<20, 16>, Shape<20, 10>,
              Shape<20, 11>, Shape<25, 14>, Shape<30, 20>, Shape<3, 5>>;

using fixed_point_values::Generator;

std::string shown(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

template <int Width, int Decimals>
bool same_fixed(double v) {
  char fast[kFieldRoom];
  char reference[kMaxFieldWidth];
  internal::put_fixed_field_quickly<Width, Decimals>(v, fast);
  const std::string_view got(fast, Width);
  const std::string_view want = format_fixed_from_23_digits(v, Width, Decimals, reference);
  if (got == want) return true;
  ADD_FAILURE() << shown(v) << " (" << v << ") in f" << Width << "." << Decimals << ": \"" << got
                << "\" instead of \"" << want << "\"";
  return false;
}

// Values that matter for one shape: every count of integer digits up to the columns and one
// more, the digits after the point at random; ties at the last decimal and their neighbours;
// the widest values and the first that do not fit; zeros of both signs.
template <int Width, int Decimals>
double value_for_shape(Generator& g) {
  constexpr int kColumns = Width - Decimals - 1 > 0 ? Width - Decimals - 1 : 0;
  const double unit = std::pow(10.0, -Decimals);
  double v = 0.0;
  switch (g.below(5)) {
    case 0:
      v = g.unit() * std::pow(10.0, g.below(kColumns + 2));
      break;
    case 1:  // a tie at the last decimal, and the values next to it
      v = (std::floor(g.unit() * std::pow(10.0, g.below(kColumns + 1) + Decimals)) + 0.5) * unit;
      for (int steps = g.below(5) - 2; steps != 0; steps += steps > 0 ? -1 : 1)
        v = std::nextafter(v, steps > 0 ? 1e300 : -1e300);
      break;
    case 2:  // the widest value and its neighbours
      v = std::pow(10.0, kColumns) - 0.5 * unit;
      for (int steps = g.below(7) - 3; steps != 0; steps += steps > 0 ? -1 : 1)
        v = std::nextafter(v, steps > 0 ? 1e300 : -1e300);
      break;
    case 3:
      v = g.below(2) == 0 ? 0.0 : -0.0;
      return v;
    default:
      v = g.next_value();
  }
  return g.below(2) == 0 ? -v : v;
}

template <int Width, int Decimals>
void compare_fixed_shape(Generator& g, int count) {
  for (int i = 0; i < count; ++i)
    if (!same_fixed<Width, Decimals>(value_for_shape<Width, Decimals>(g))) return;
  const auto pair = g.long_scaled();
  same_fixed<Width, Decimals>(pair.value);
}

template <typename... Shapes>
void compare_fixed_shapes(ShapeList<Shapes...>, Generator& g, int count) {
  (compare_fixed_shape<Shapes::kWidth, Shapes::kDecimals>(g, count), ...);
}

// The word-wise fixed-point field gives the field its 23-digit definition gives, on every shape.
TEST(CompiledFields, FixedSameAsFromTwentyThreeDigits) {
  Generator values(35);
  compare_fixed_shapes(FixedShapes{}, values, 40000);
}

// The special values, on every shape: non-finite, subnormal, the largest.
TEST(CompiledFields, FixedSpecialValuesSameAsTheDefinition) {
  constexpr double kSpecials[] = {std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  0.5,
                                  -0.5,
                                  0.05,
                                  -0.0005,
                                  9.9999949999999994,
                                  99999.999995,
                                  18446744073709551615.0,
                                  1.8446744073709552e19 / 1e14};
  [&]<typename... Shapes>(ShapeList<Shapes...>) {
    for (double v : kSpecials) (same_fixed<Shapes::kWidth, Shapes::kDecimals>(v), ...);
  }(FixedShapes{});
}

// Values written in decimal with one digit more than the field shows, that digit a 5: the ties
// of decimal text (0.504735 in f10.5), which the binary value misses by a little either way,
// and their neighbours, with up to three integer digits and one more.
template <int Width, int Decimals>
void compare_decimal_ties(Generator& g, int count) {
  for (int i = 0; i < count; ++i) {
    std::string text = g.below(2) == 0 ? "-" : "";
    text += std::to_string(g.below(1 + static_cast<int>(std::pow(10.0, g.below(5)))));
    text += '.';
    for (int d = 0; d < Decimals; ++d) text += static_cast<char>('0' + g.below(10));
    text += '5';
    double v = std::strtod(text.c_str(), nullptr);
    for (int steps = g.below(3) - 1; steps != 0; steps += steps > 0 ? -1 : 1)
      v = std::nextafter(v, steps > 0 ? 1e300 : -1e300);
    if (!same_fixed<Width, Decimals>(v)) return;
  }
}

TEST(CompiledFields, FixedDecimalTiesSameAsTheDefinition) {
  Generator values(36);
  [&]<typename... Shapes>(ShapeList<Shapes...>) {
    (compare_decimal_ties<Shapes::kWidth, Shapes::kDecimals>(values, 20000), ...);
  }(FixedShapes{});
}

// Values whose scaled magnitude is exactly a half, (2t + 1) / 2^(Decimals + 1) times
// 10^Decimals: the products that one multiplication leaves on a half for the binary value to
// settle, which the half rule rounds up; from the smallest to past the widest value, both signs.
template <int Width, int Decimals>
void compare_exact_ties() {
  if constexpr (Decimals <= 20) {
    const double unit = std::ldexp(1.0, -(Decimals + 1));
    for (double t = 0; t < 3000; ++t) {
      const double odd = 2 * t + 1;
      for (double scale : {1.0, 1024.0, 1048576.0})
        for (double v : {odd * scale * unit, -odd * scale * unit})
          if (!same_fixed<Width, Decimals>(v)) return;
    }
  }
}

TEST(CompiledFields, FixedExactTiesSameAsTheDefinition) {
  [&]<typename... Shapes>(ShapeList<Shapes...>) {
    (compare_exact_ties<Shapes::kWidth, Shapes::kDecimals>(), ...);
  }(FixedShapes{});
}

// A few fields worked out by hand, through the door.
TEST(CompiledFields, FixedFieldsByHand) {
  auto field = []<int Width, int Decimals>(Shape<Width, Decimals>, double v) {
    char room[kFieldRoom];
    put_fixed_field<Width, Decimals>(v, room);
    return std::string(room, Width);
  };
  EXPECT_EQ(field(Shape<10, 5>{}, 0.5779155), "   0.57792");
  EXPECT_EQ(field(Shape<10, 5>{}, -0.0000049), "  -0.00000");
  EXPECT_EQ(field(Shape<7, 3>{}, -0.0), " -0.000");
  EXPECT_EQ(field(Shape<7, 3>{}, 999.9995), "*******");
  EXPECT_EQ(field(Shape<7, 3>{}, -99.9994), "-99.999");
  EXPECT_EQ(field(Shape<20, 14>{}, 54.99918108594692), "   54.99918108594692");
  EXPECT_EQ(field(Shape<20, 14>{}, -12345.5), "********************");
  EXPECT_EQ(field(Shape<5, 3>{}, -0.25), "-.250");
  EXPECT_EQ(field(Shape<4, 3>{}, 0.125), ".125");
  EXPECT_EQ(field(Shape<10, 5>{}, 0.504735), "   0.50474");     // 0.50473500000000004
  EXPECT_EQ(field(Shape<10, 5>{}, 0.387565), "   0.38756");     // 0.38756499999999999
  EXPECT_EQ(field(Shape<10, 5>{}, -999.999995), "**********");  // -999.99999500000001
  EXPECT_EQ(field(Shape<10, 5>{}, -999.99999), "-999.99999");
  EXPECT_EQ(field(Shape<10, 5>{}, 1234.5), "1234.50000");
  EXPECT_EQ(field(Shape<10, 5>{}, -1234.5), "**********");
  EXPECT_EQ(field(Shape<7, 3>{}, 12.3456), " 12.346");
  EXPECT_EQ(field(Shape<10, 3>{}, -12345.6785), "-12345.678");  // -12345.678499999999
  EXPECT_EQ(field(Shape<10, 3>{}, 0.0), "     0.000");          // zero, worked out when compiling
  EXPECT_EQ(field(Shape<5, 3>{}, 0.0), "0.000");
  EXPECT_EQ(field(Shape<4, 3>{}, 0.0), ".000");
  EXPECT_EQ(field(Shape<20, 14>{}, 0.0), "    0.00000000000000");
  EXPECT_EQ(field(Shape<5, 3>{}, -0.0), "-.000");
  EXPECT_EQ(field(Shape<4, 3>{}, -0.0), "****");       // the sign has no column
  EXPECT_EQ(field(Shape<7, 3>{}, 0.0625), "  0.063");  // exactly a half: up
  EXPECT_EQ(field(Shape<7, 3>{}, -0.0625), " -0.063");
  EXPECT_EQ(field(Shape<8, 4>{}, 2.03125), "  2.0313");
  EXPECT_EQ(field(Shape<10, 5>{}, 0.000005), "   0.00001");   // 5.0000000000000004e-06
  EXPECT_EQ(field(Shape<10, 5>{}, 0.000035), "   0.00003");   // 3.4999999999999997e-05
  EXPECT_EQ(field(Shape<10, 5>{}, 1.000025), "   1.00002");   // 1.0000249999999999
  EXPECT_EQ(field(Shape<10, 5>{}, 12.345675), "  12.34567");  // 12.345674999999999955
}

template <int Width>
bool same_integer(std::int32_t v) {
  char fast[kFieldRoom];
  char reference[kMaxFieldWidth];
  internal::put_integer_field_quickly<Width>(v, fast);
  const std::string_view got(fast, Width);
  const std::string_view want = format_integer_plainly(v, Width, reference);
  if (got == want) return true;
  ADD_FAILURE() << v << " in i" << Width << ": \"" << got << "\" instead of \"" << want << "\"";
  return false;
}

// Integers around every power of ten of both signs, the extremes, and values at random.
template <int Width>
void compare_integer_width(std::uint64_t& state) {
  for (std::int64_t p = 1; p <= 1000000000; p *= 10)
    for (std::int64_t v : {p - 1, p, p + 1, -(p - 1), -p, -(p + 1)})
      if (!same_integer<Width>(static_cast<std::int32_t>(v))) return;
  for (std::int32_t v : {0, INT32_MIN, INT32_MAX, INT32_MIN + 1})
    if (!same_integer<Width>(v)) return;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const auto v = static_cast<std::int32_t>(state >> 32) >> static_cast<int>(state % 31);
    if (!same_integer<Width>(v)) return;
  }
}

// Every integer from -1100 to 1100, and around a thousand, ten thousand and a million.
template <int Width>
void compare_integer_sweep() {
  for (std::int32_t base : {0, 10000, 100000, 1000000, -10000, -100000, -1000000})
    for (std::int32_t v = base - 1100; v <= base + 1100; ++v)
      if (!same_integer<Width>(v)) return;
}

TEST(CompiledFields, IntegerSweepSameAsThePlainWay) {
  [&]<int... Widths>(std::integer_sequence<int, Widths...>) {
    (compare_integer_sweep<Widths + 1>(), ...);
  }
  (std::make_integer_sequence<int, 10>{});
}

// The word-wise integer field gives the plain field, on every width up to 16 and beyond.
TEST(CompiledFields, IntegerSameAsThePlainWay) {
  std::uint64_t state = 35;
  [&]<int... Widths>(std::integer_sequence<int, Widths...>) {
    (compare_integer_width<Widths + 1>(state), ...);
  }
  (std::make_integer_sequence<int, 18>{});
}

}  // namespace
}  // namespace lf

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>

#include "core/text_in/real_syntax.hpp"

namespace lf {
namespace {

std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

// Short decimals (up to 15 significant digits, powers of ten up to 22 either way) are converted
// by one multiplication or division; the value must be the nearest double all the same, as the
// general conversion gives it. Compared on decimals of every length around that reach.
TEST(RealSyntax, ShortDecimalsAsTheGeneralConversion) {
  std::uint64_t state = 7;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string digits;
    const int length = 1 + static_cast<int>(next() % 18);
    for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + next() % 10);
    const auto point = static_cast<std::size_t>(next() % (digits.size() + 1));
    std::string token(point == 0 ? "0" : "");
    token.append(digits, 0, point).append(".").append(digits, point);
    if (next() % 3 == 0)
      token.append("e").append(std::to_string(static_cast<int>(next() % 61) - 30));
    double expected = 0;
    std::from_chars(token.data(), token.data() + token.size(), expected);
    auto v = parse_real(token);
    ASSERT_TRUE(v.has_value()) << token;
    ASSERT_EQ(bits(*v), bits(expected)) << token;
    auto plain = parse_real_plainly(token);
    ASSERT_TRUE(plain.has_value()) << token;
    ASSERT_EQ(bits(*plain), bits(expected)) << token;
  }
}

}  // namespace
}  // namespace lf

// The search for the last byte that is no blank looks at sixteen bytes at a time from the end.
// On texts of every length, with the last non-blank byte anywhere (or none), tabs, NUL bytes
// and bytes above 127 around it, it must find what find_last_not_of finds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/text_in/blank_search.hpp"

namespace lf {
namespace {

TEST(BlankSearchShortcuts, Cases) {
  struct Case {
    std::string text;
    std::size_t last;
  };
  const Case cases[] = {
      {"", std::string_view::npos},
      {" ", std::string_view::npos},
      {std::string(70, ' '), std::string_view::npos},
      {"x", 0},
      {"x" + std::string(69, ' '), 0},
      {std::string(15, ' ') + "y" + std::string(54, ' '), 15},
      {std::string(16, ' ') + "y" + std::string(53, ' '), 16},
      {std::string(69, ' ') + "z", 69},
      {"'x, y, z'" + std::string(61, ' '), 8},
      {std::string(20, ' ') + "\t" + std::string(49, ' '), 20},
      {std::string(33, ' ') + std::string(1, '\0') + std::string(36, ' '), 33},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(last_not_blank(c.text), c.last) << '"' << c.text << '"';
    EXPECT_EQ(last_not_blank_plainly(c.text), c.last) << '"' << c.text << '"';
  }
}

TEST(BlankSearchShortcuts, FindAsWithoutThem) {
  std::mt19937_64 random(3535);
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  static constexpr char kBytes[] = {'a', '\t', '\0', '\x80', '\xff', ',', '\''};
  for (int round = 0; round < 50000; ++round) {
    std::string text(pick(100), ' ');
    const std::size_t marks = pick(4);
    for (std::size_t i = 0; i < marks && !text.empty(); ++i)
      text[pick(text.size())] = kBytes[pick(sizeof kBytes)];
    ASSERT_EQ(last_not_blank(text), last_not_blank_plainly(text)) << text.size();
  }
}

}  // namespace
}  // namespace lf

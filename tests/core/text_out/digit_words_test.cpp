#include "core/text_out/internal/digit_words.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace lf::internal {
namespace {

std::string text_of(CharacterWord word, int count) {
  char bytes[8];
  std::memcpy(bytes, &word, sizeof bytes);
  return std::string(bytes, static_cast<std::size_t>(count));
}

std::string eight_digits(std::uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%08u", n);
  return text;
}

// The eight digits split out in the lanes of one word are those of the number, leading zeros
// included: every number below 10^6, the edges of each lane's split, and numbers at random up
// to 10^8 - 1.
TEST(DigitWords, EightDigitsAreThoseOfTheNumber) {
  auto same = [](std::uint32_t n) {
    const std::string got = text_of(eight_digit_characters(n), 8);
    if (got == eight_digits(n)) return true;
    ADD_FAILURE() << n << ": \"" << got << "\"";
    return false;
  };
  for (std::uint32_t n = 0; n < 1000000; ++n)
    if (!same(n)) return;
  for (std::uint32_t high : {0U, 1U, 99U, 100U, 9999U})
    for (std::uint32_t low : {0U, 1U, 9U, 10U, 99U, 100U, 999U, 9999U})
      if (!same(high * 10000 + low) || !same(99990000U + low)) return;
  std::uint64_t state = 35;
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    if (!same(static_cast<std::uint32_t>((state >> 33) % 100000000))) return;
  }
}

// The table holds each number below a thousand right-aligned in four columns; three digits of it
// with their leading zeros, and eight columns with blanks in front.
TEST(DigitWords, NumbersBelowAThousandFromTheTable) {
  for (std::uint32_t n = 0; n < 1000; ++n) {
    char four[8], three[8], eight[16];
    std::snprintf(four, sizeof four, "%4u", n);
    std::snprintf(three, sizeof three, "%03u", n);
    std::snprintf(eight, sizeof eight, "%8u", n);
    ASSERT_EQ(text_of(kBlankedBelowThousand[n], 4), four) << n;
    ASSERT_EQ(text_of(three_digits(n), 4), std::string(three) + '\0') << n;
    ASSERT_EQ(text_of(blanked_in_eight(n), 8), eight) << n;
  }
}

// A minus sign goes into the last blank in front of the digits.
TEST(DigitWords, SignInTheLastBlank) {
  const struct {
    CharacterWord columns;
    const char* expected;
  } kCases[] = {
      {blanked_in_eight(0), "      -0"},
      {blanked_in_eight(7), "      -7"},
      {blanked_in_eight(42), "     -42"},
      {blanked_in_eight(999), "    -999"},
  };
  for (const auto& c : kCases) EXPECT_EQ(text_of(signed_columns(c.columns), 8), c.expected);
  CharacterWord seven_digits;
  std::memcpy(&seven_digits, " 1234567", 8);
  EXPECT_EQ(text_of(signed_columns(seven_digits), 8), "-1234567");
}

// Leading zeros become blanks up to the kept bytes; a minus sign goes in front of the first
// digit shown.
TEST(DigitWords, LeadingZerosMadeBlanks) {
  const struct {
    std::uint32_t n;
    CharacterWord kept;
    bool negative;
    const char* expected;
  } kCases[] = {
      {0, byte_mark(7), false, "       0"},
      {0, byte_mark(7), true, "      -0"},
      {0, 0, false, "        "},
      {0, 0, true, "       -"},
      {12345, byte_mark(7), true, "  -12345"},
      {1234567, byte_mark(7), true, "-1234567"},
      {5, byte_mark(4), false, "    0005"},
      {5, byte_mark(4) | byte_mark(3), true, "  -00005"},
      {99999999, 0, false, "99999999"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(text_of(blanked_digits(eight_digit_values(c.n), c.kept, c.negative), 8), c.expected)
        << c.n;
}

}  // namespace
}  // namespace lf::internal

// The element table lookup and the blanking of parenthesised uncertainties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/ascii.hpp"
#include "records/remparen.hpp"
#include "sites/elements.hpp"

namespace lf {
namespace {

// A symbol as given, the text nugrep must leave in it, and the number it must return: the
// one-based place in the table, or -1 when no entry matches.
struct NugrepCase {
  const char* symbol_in;
  const char* symbol_out;
  std::int32_t number;
};

// Letter case normalised, then an exact two-character lookup.
const NugrepCase kNugrepCases[] = {
    {"cl", "Cl", 17},
    {"CL", "Cl", 17},
    {"cL", "Cl", 17},
    {"Cl", "Cl", 17},
    {"h ", "H ", 1},
    {"H1", "H1", -1},
    {" H", " h", -1},
    {"D ", "D ", -1},
    {"Xx", "Xx", -1},
    {"QA", "Qa", 104},
    {"Q ", "Q ", 108},
    {"lr", "Lr", 103},
    {"h", "H ", 1},    // a one-letter symbol is held with its blank
    {"1h", "1h", -1},  // a digit is not a letter and stays
    {"\xe9"
     "A",
     "\xe9"
     "a",
     -1},  // neither is a byte outside ASCII
    {"O(", "O(", -1},
};

TEST(Nugrep, NormalisesTheCaseAndFindsTheNumber) {
  for (const NugrepCase& c : kNugrepCases) {
    SCOPED_TRACE(std::string("symbol '") + c.symbol_in + "'");
    Symbol symbol(c.symbol_in);
    // nugrep rewrites the symbol in place, so the text is compared after the call. The new case is
    // expected even when nothing is found: " H" becomes " h" and gives -1.
    EXPECT_EQ(nugrep(symbol), c.number);
    EXPECT_EQ(std::string(symbol.view()), c.symbol_out);
  }
}

TEST(Nugrep, EveryEntryIsFound) {
  for (std::int32_t k = 1; k <= kElementCount; ++k) {
    // A copy, because nugrep changes its argument. Numbers start at 1 and the table at 0, hence k
    // - 1.
    Symbol symbol = nuc[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(nugrep(symbol), k) << std::string(symbol.view());
  }
  // The loop above would pass for any order of distinct entries; these fixed places pin the order,
  // as with "W " at index 73 for number 74.
  EXPECT_EQ(std::string(nuc[0].view()), "H ");
  EXPECT_EQ(std::string(nuc[73].view()), "W ");
  EXPECT_EQ(std::string(nuc[102].view()), "Lr");
  EXPECT_EQ(std::string(nuc[107].view()), "Q ");
}

// Every pair of bytes gives what normalising the case and searching the table entry by entry
// gives.
TEST(Nugrep, EveryTwoBytesAsSearchingTheTable) {
  // The counters are int so that they can reach 256 and end the loops; a byte would wrap round to
  // 0.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char in[2] = {static_cast<char>(a), static_cast<char>(b)};
      // The expected answer is worked out apart from nugrep: first byte to upper case, second to
      // lower, then a linear search. "cL" becomes "Cl", found at index 16, so 17 is expected.
      const char cased[2] = {to_upper(in[0]), to_lower(in[1])};
      const Symbol normalised(std::string_view(cased, 2));
      const auto* found = std::find(nuc.begin(), nuc.end(), normalised);
      const std::int32_t expected =
          found == nuc.end() ? -1 : static_cast<std::int32_t>(found - nuc.begin()) + 1;
      // The length is given because the two bytes have no terminator and either may be zero.
      Symbol symbol(std::string_view(in, 2));
      ASSERT_EQ(nugrep(symbol), expected) << a << ' ' << b;
      ASSERT_EQ(symbol, normalised) << a << ' ' << b;
    }
  }
}

// Builds an 80-column line with `text` starting in column `column`.
LineBuffer line_at(int column, std::string_view text) {
  LineBuffer line;
  for (std::size_t i = 0; i < text.size(); ++i) line.column(column + static_cast<int>(i)) = text[i];
  return line;
}

// The columns first to last count from 1 and both belong to the range: with 16 to 18, "(123)4" at
// column 16 loses "(12" and keeps "3)4".
struct RemparenCase {
  const char* name;
  int first, last;
  LineBuffer before;
  LineBuffer after;
};

// In the unclosed case the '(' stands in column 21 and the range ends at 30, so ten columns are
// blanked and the 17 x's from column 31 on stay.
TEST(Remparen, BlanksParenthesisedStretchesWithinTheRange) {
  const RemparenCase cases[] = {
      {"uncertainty", 16, 50, LineBuffer("_cell_length_a 5.43(2)"),
       LineBuffer("_cell_length_a 5.43")},
      {"no nesting: the first ')' closes", 16, 50, line_at(16, "((1)2)"), line_at(16, "    2)")},
      {"unclosed '(' blanks to the end of the range", 16, 30,
       line_at(16, "a(1)b(2" + std::string(25, 'x')),
       line_at(16, "a   b" + std::string(10, ' ') + std::string(17, 'x'))},
      {"')' before any '(' stays", 16, 50, line_at(16, ")(ab)c(d"), line_at(16, ")    c")},
      {"first after last changes nothing", 30, 29, line_at(16, "1(2)3(4)5(6)7(8)9"),
       line_at(16, "1(2)3(4)5(6)7(8)9")},
      {"'(' left of the range is not seen", 16, 50, line_at(15, "(1)2)"), line_at(15, "(1)2)")},
      {"range ends inside a stretch", 16, 18, line_at(16, "(123)4"), line_at(16, "   3)4")},
      {"'(' in the last column of the range", 16, 20, line_at(16, "1234(6)"),
       line_at(16, "1234 6)")},
      {"whole line", 1, 80, LineBuffer(std::string(79, '1') + "("),
       LineBuffer(std::string(79, '1'))},
      {"atom row range", 11, 60, LineBuffer("O1 O 0.1234(3) 0.2345(4) 0.3456(5) 0.0123(4) 1"),
       LineBuffer("O1 O 0.1234    0.2345    0.3456    0.0123    1")},
  };
  for (const RemparenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // remparen edits the line itself, so it works on a copy of the constant case.
    LineBuffer line = c.before;
    remparen(line, c.first, c.last);
    // Comparing the whole view also catches a change outside the range.
    EXPECT_EQ(std::string(line.view()), std::string(c.after.view()));
  }
}

}  // namespace
}  // namespace lf

// The element table, the case of element symbols, and the blanking of parenthesised uncertainties.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "core/basics/ascii.hpp"
#include "core/sites/elements.hpp"
#include "core/text_in/remparen.hpp"

namespace lf {
namespace {

struct NugrepCase {
  const char* symbol_in;
  const char* symbol_out;
};

// The letter case normalised; every other byte stays.
const NugrepCase kNugrepCases[] = {
    {"cl", "Cl"},
    {"CL", "Cl"},
    {"cL", "Cl"},
    {"Cl", "Cl"},
    {"h ", "H "},
    {"H1", "H1"},
    {" H", " h"},
    {"D ", "D "},
    {"Xx", "Xx"},
    {"QA", "Qa"},
    {"Q ", "Q "},
    {"lr", "Lr"},
    {"h", "H "},   // a one-letter symbol is held with its blank
    {"1h", "1h"},  // a digit is not a letter and stays
    {"\xe9"
     "A",
     "\xe9"
     "a"},  // neither is a byte outside ASCII
    {"O(", "O("},
};

TEST(Nugrep, NormalisesTheCase) {
  for (const NugrepCase& c : kNugrepCases) {
    SCOPED_TRACE(std::string("symbol '") + c.symbol_in + "'");
    Symbol symbol(c.symbol_in);
    nugrep(symbol);
    EXPECT_EQ(std::string(symbol.view()), c.symbol_out);
  }
}

TEST(Nugrep, EveryEntryOfTheTableStaysAsItIs) {
  for (const Symbol& entry : nuc) {
    Symbol symbol = entry;
    nugrep(symbol);
    EXPECT_EQ(symbol, entry) << std::string(entry.view());
  }
  EXPECT_EQ(std::string(nuc[0].view()), "H ");
  EXPECT_EQ(std::string(nuc[73].view()), "W ");
  EXPECT_EQ(std::string(nuc[102].view()), "Lr");
  EXPECT_EQ(std::string(nuc[107].view()), "Q ");
}

// Every pair of bytes: the first in upper case, the second in lower case, where they are ASCII
// letters.
TEST(Nugrep, EveryTwoBytes) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char in[2] = {static_cast<char>(a), static_cast<char>(b)};
      const char cased[2] = {to_upper(in[0]), to_lower(in[1])};
      Symbol symbol(std::string_view(in, 2));
      nugrep(symbol);
      ASSERT_EQ(symbol, Symbol(std::string_view(cased, 2))) << a << ' ' << b;
    }
  }
}

// Builds an 80-column line with `text` starting in column `column`.
LineBuffer line_at(int column, std::string_view text) {
  LineBuffer line;
  for (std::size_t i = 0; i < text.size(); ++i) line.column(column + static_cast<int>(i)) = text[i];
  return line;
}

struct RemparenCase {
  const char* name;
  int first, last;
  LineBuffer before;
  LineBuffer after;
};

// The element a label names: its first two characters, a digit or "(" second left out, the
// table's letter case; a label shorter than two characters is padded with blanks.
TEST(LabelSymbol, FirstTwoCharactersWithoutANumberOrParenthesis) {
  const std::pair<const char*, const char*> cases[] = {
      {"O1", "O "}, {"O(1)", "O "}, {"OW1", "Ow"}, {"O-H1", "O-"}, {"fe2", "Fe"}, {"CL1", "Cl"},
      {"T1", "T "}, {"H", "H "},    {"Si", "Si"},  {"", "  "},     {"Wat", "Wa"}, {"D1", "D "}};
  for (const auto& [label, symbol] : cases)
    EXPECT_EQ(label_symbol(label).view(), std::string_view(symbol)) << label;
}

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
    LineBuffer line = c.before;
    remparen(line, c.first, c.last);
    EXPECT_EQ(std::string(line.view()), std::string(c.after.view()));
    LineBuffer plain = c.before;
    remparen_plainly(plain, c.first, c.last);
    EXPECT_EQ(std::string(plain.view()), std::string(c.after.view()));
  }
}

// The search for the first "(" (sixteen bytes at a time) against the column-by-column blanking,
// over lines of few or many parentheses and every range, short and long, at every place.
TEST(Remparen, SearchBlanksAsColumnByColumn) {
  std::mt19937_64 random(61);
  const auto pick = [&random](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text(80, ' ');
    const int density = 1 + pick(40);
    for (char& ch : text) {
      const int roll = pick(density * 2);
      ch = roll == 0 ? '(' : roll == 1 ? ')' : "0.5x \t"[pick(6)];
    }
    const int first = 1 + pick(80);
    const int last = pick(4) == 0 ? first - 1 + pick(2) : first + pick(81 - first);
    LineBuffer quick(text), plain(text);
    remparen(quick, first, last);
    remparen_plainly(plain, first, last);
    ASSERT_EQ(std::string(quick.view()), std::string(plain.view()))
        << "columns " << first << ".." << last << " of [" << text << "]";
  }
}

}  // namespace
}  // namespace lf

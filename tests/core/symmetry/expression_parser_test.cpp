// The symmetry-expression parser: one operation line in xyz notation to integer coefficients and
// translations in twelfths, with its warnings and its trace lines.
#include "core/symmetry/expression_parser.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "operation_rows.hpp"
#include "support/phase_runner.hpp"
#include "support/text_helpers.hpp"

namespace lf {
namespace {

using namespace testing_text;
using namespace testing_rows;

std::string unknown_char(char c, int column, const std::string& line) {
  return "Warning unidentified char >>" + std::string(1, c) + "<< at position" +
         i_field(column, 3) + " in line:\n" + pad(line, 80) + "\n";
}

std::string fifth(int twelfths) {
  return "Warning ish 5->" + i_field(twelfths, 4) + "\n";
}

// Parses lines one after another on one run record, as the list reader does.
class Parser {
 public:
  explicit Parser(bool trace = false) { record_->trace = trace; }

  std::string parse(const std::string& line) {
    record_->line.assign(line);
    auto ran =
        testing_phase::run_phase(*record_, "", [](Conversion& run) { parse_operation_line(run); });
    EXPECT_FALSE(ran.ended);
    return ran.output;
  }
  const RunRecord& record() const { return *record_; }

 private:
  std::unique_ptr<RunRecord> record_ = std::make_unique<RunRecord>();
};

struct ParseCase {
  std::string line;
  Rows rows;
  Twelfths twelfths;
  bool op_num;
  int quoted;  // lines counted as quoted by this one: 0 or 1
  std::string output;
};

std::string at_column(int column, const std::string& text) {
  return std::string(static_cast<std::size_t>(column - 1), ' ') + text;
}

const std::string kLateZ = "'x, y," + std::string(63, ' ') + "z'";  // z in column 70
const std::string kLateQuote = at_column(70, "'x,y,z'");
const std::string kDoubleQuoted = "\"x, y, z\"";

TEST(ExpressionParser, ReadsEveryFormOfOperationLine) {
  const ParseCase cases[] = {
      {"'x, y, z'", kIdentity, {0, 0, 0}, false, 1, ""},
      {"1 'x, y, z'", kIdentity, {0, 0, 0}, true, 1, ""},
      {"x,y,z", kIdentity, {0, 0, 0}, true, 0, ""},
      {"2 -x,-y,-z", kInversion, {0, 0, 0}, true, 0, ""},
      {"10 -x,-y,-z", kInversion, {0, 0, 0}, true, 0, ""},
      {"'-x+1/2, y, -z+1/2'", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {6, 0, 6}, false, 1, ""},
      {"'1/2+x, y, z'", kIdentity, {6, 0, 0}, false, 1, ""},
      {"'x+1/2, y, z'", kIdentity, {6, 0, 0}, false, 1, ""},
      {"'2/3-x, y, z'", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {8, 0, 0}, false, 1, ""},
      {"'x-1/4, y, z'", kIdentity, {-3, 0, 0}, false, 1, ""},
      {"'x-1/2, y, z'", kIdentity, {-6, 0, 0}, false, 1, ""},
      {"'x+1/3, y+2/3, z+5/6'", kIdentity, {4, 8, 10}, false, 1, ""},
      {"'x+1/6, y+3/4, z-1/3'", kIdentity, {2, 9, -4}, false, 1, ""},
      {"'x-y, x, z'", {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, false, 1, ""},
      {"'X, Y, Z'", kIdentity, {0, 0, 0}, false, 1, ""},
      {"'x, y'", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0}, false, 1, ""},
      {"'x, y, z+0.5'",
       kIdentity,
       {0, 0, 0},
       false,
       1,
       unknown_char('0', 10, "'x, y, z+0.5'") + unknown_char('.', 11, "'x, y, z+0.5'")},
      {"'x, y, z+1/8'", kIdentity, {0, 0, 0}, false, 1, unknown_char('8', 12, "'x, y, z+1/8'")},
      {"'x+1/8, y, z'", kIdentity, {0, 0, 0}, false, 1, ""},
      {"'x+0.5, y, z'", kIdentity, {0, 0, 0}, false, 1, ""},
      {"'x, y, z+1/5'", kIdentity, {0, 0, 2}, false, 1, fifth(2)},
      {"'x+2/5, y+3/5, z+4/5'", kIdentity, {4, 7, 9}, false, 1, fifth(4) + fifth(7) + fifth(9)},
      {"'x+x, y, z'", kIdentity, {0, 0, 0}, false, 1, ""},
      {"'x-x, y, z'", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, false, 1, ""},
      {"'--x, y, z'", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, false, 1, ""},
      {"'-+x, y, z'", kIdentity, {0, 0, 0}, false, 1, ""},
      {"'x, y, 1/2-z'", {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0, 6}, false, 1, ""},
      {"'x, y, -z+1/2'", {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0, 6}, false, 1, ""},
      {"'x+1/2+1/4, y, z'", kIdentity, {3, 0, 0}, false, 1, ""},
      {"'1' 'x,y,z'", kZero, {0, 0, 0}, false, 1, ""},
      // A denominator of 1 starts a new numerator; a second slash makes the pending value a
      // numerator again; a numerator may exceed one.
      {"'x+1/1, y+1//2, z+3/2'", kIdentity, {0, 0, 18}, false, 1, ""},
      {"'x+1/1/2, y, z'", kIdentity, {6, 0, 0}, false, 1, ""},
      {"'x+7/2, y+1/9, z'",
       kIdentity,
       {0, 0, 0},
       false,
       1,
       unknown_char('9', 13, "'x+7/2, y+1/9, z'")},
      // Double quotes are ordinary characters: the rescan reads the text, the closing one is
      // reported in the third row.
      {kDoubleQuoted, kIdentity, {0, 0, 0}, true, 0, unknown_char('"', 9, kDoubleQuoted)},
      // Nothing from column 70 on is read.
      {kLateZ, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0}, false, 1, ""},
      {kLateQuote, kZero, {0, 0, 0}, false, 1, ""},
      // The blank after a token marks the line as numbered, also when it is the last column
      // read; a token that reaches column 70 has no blank after it.
      {at_column(65, "x,y,z"), kIdentity, {0, 0, 0}, true, 0, ""},
      {at_column(66, "x,y,z"), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0}, false, 0, ""},
      {"", kZero, {0, 0, 0}, false, 0, ""},
      {"\t", kZero, {0, 0, 0}, true, 0, ""},
      {"'x,\ty, z'", kIdentity, {0, 0, 0}, false, 1, unknown_char('\t', 4, "'x,\ty, z'")},
      // A fourth row has no place in the matrix: its letters and fractions are ignored.
      {"'x, y, z, -x+1/2, -y'", kIdentity, {0, 0, 0}, false, 1, ""},
      {"x,y,z,+1/3", kIdentity, {0, 0, 0}, true, 0, ""},
      // A long run of slashes wraps as a 32-bit integer.
      {"'x+2" + std::string(9, '/') + "3, y, z'", kIdentity, {576542037, 0, 0}, false, 1, ""},
      {"'x+2" + std::string(10, '/') + "3, y, z'", kIdentity, {239774378, 0, 0}, false, 1, ""},
      {"'x-2" + std::string(15, '/') + "3, y, z'", kIdentity, {-715827882, 0, 0}, false, 1, ""},
      {"'x+2" + std::string(16, '/') + "3, y, z'", kIdentity, {0, 0, 0}, false, 1, ""},
      {"'x+1" + std::string(40, '/') + "2, y, z'", kIdentity, {0, 0, 0}, false, 1, ""},
  };
  Parser parser;
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    int quoted_before = parser.record().quoted_count;
    std::string output = parser.parse(c.line);
    const RunRecord& record = parser.record();
    for (int r = 0; r < 3; ++r) {
      for (int v = 0; v < 3; ++v)
        EXPECT_EQ(record.coefficients[r][v], c.rows[r][v])
            << "row " << r + 1 << " letter " << v + 1;
      EXPECT_EQ(record.trans_twelfths[r], c.twelfths[r]) << "row " << r + 1;
    }
    EXPECT_EQ(record.op_num, c.op_num);
    EXPECT_EQ(record.quoted_count - quoted_before, c.quoted);
    EXPECT_EQ(output, c.output);
  }
}

TEST(ExpressionParser, TraceShowsEveryExaminedColumn) {
  Parser parser(true);
  // The opening apostrophe in column 1, then one line per column up to the closing one.
  EXPECT_EQ(parser.parse("'x,y,z'"),
            "ck_i41a>>'<<FT\n"
            "ck_i4x >>'x<<FF   1   2   1   1\n"
            "ck_i43 >>'x,<<FF\n"
            "ck_i4y >>'x,y<<FF   1   4   2   2\n"
            "ck_i43 >>'x,y,<<FF\n"
            "ck_i4z >>'x,y,z<<FF   1   6   3   3\n"
            "ck_i44 >>'x,y,z'<<FF   1   7\n");
  // The letter index carries over from the line before until a letter is read.
  EXPECT_EQ(parser.parse("'1/2+x,y,z'"),
            "ck_i41a>>'<<FT\n"
            "ck_i01 >>'1<<FF   1   2   3   1\n"
            "ck_i02 >>'1/2<<FF   1   4   3   1   6\n"
            "ck_i4x >>'1/2+x<<FF   1   6   1   1\n"
            "ck_i43 >>'1/2+x,<<FF\n"
            "ck_i4y >>'1/2+x,y<<FF   1   8   2   2\n"
            "ck_i43 >>'1/2+x,y,<<FF\n"
            "ck_i4z >>'1/2+x,y,z<<FF   1  10   3   3\n"
            "ck_i44 >>'1/2+x,y,z'<<FF   1  11\n");
  // Seeking over a leading number; a blank and a numerator 2 in parsing mode.
  EXPECT_EQ(parser.parse(" 1 '-x 2'"),
            "ck_i40a>> <<FT   1   1\n"
            "ck_i42a>> 1<<FT\n"
            "ck_i42b>> 1 <<TT\n"
            "ck_i41a>> 1 '<<TT\n"
            "ck_i4x >> 1 '-x<<TF  -1   6   1   1\n"
            "ck_i40a>> 1 '-x <<TF  -1   7\n"
            "ck_i02 >> 1 '-x 2<<TF  -1   8   1   1   2\n"
            "ck_i44 >> 1 '-x 2'<<TF  -1   9\n");
  // A warning comes before the trace line of its character.
  EXPECT_EQ(parser.parse("'x,y,z0'"),
            "ck_i41a>>'<<FT\n"
            "ck_i4x >>'x<<FF   1   2   1   1\n"
            "ck_i43 >>'x,<<FF\n"
            "ck_i4y >>'x,y<<FF   1   4   2   2\n"
            "ck_i43 >>'x,y,<<FF\n"
            "ck_i4z >>'x,y,z<<FF   1   6   3   3\n" +
                unknown_char('0', 7, "'x,y,z0'") +
                "ck_i40a>>'x,y,z0<<FF   1   7\n"
                "ck_i44 >>'x,y,z0'<<FF   1   8\n");
  // An apostrophe in column 70 ends the operation at once.
  std::string expected;
  for (int c = 1; c <= 69; ++c)
    expected += "ck_i40a>>" + kLateQuote.substr(0, c) + "<<FT   1" + i_field(c, 4) + "\n";
  expected += "ck_i41a>>" + kLateQuote.substr(0, 70) + "<<FT\n";
  expected += "ck_i44 >>" + kLateQuote.substr(0, 70) + "<<FF   1  70\n";
  EXPECT_EQ(parser.parse(kLateQuote), expected);
}

TEST(ExpressionParser, UnquotedLineIsScannedTwice) {
  Parser parser(true);
  std::string output = parser.parse("x,y,z");
  const std::string columns = pad("x,y,z", 70);
  std::string expected;
  for (int c = 1; c <= 5; ++c) expected += "ck_i42a>>" + columns.substr(0, c) + "<<FT\n";
  for (int c = 6; c <= 70; ++c) expected += "ck_i42b>>" + columns.substr(0, c) + "<<TT\n";
  expected += "ck_W no apostrophed content and no op_num, try again\n";
  expected += "ck_i4x >>x<<TF   1   1   1   1\n";
  expected += "ck_i43 >>x,<<TF\n";
  expected += "ck_i4y >>x,y<<TF   1   3   2   2\n";
  expected += "ck_i43 >>x,y,<<TF\n";
  expected += "ck_i4z >>x,y,z<<TF   1   5   3   3\n";
  for (int c = 6; c <= 69; ++c)
    expected += "ck_i40a>>" + columns.substr(0, c) + "<<TF   1" + i_field(c, 4) + "\n";
  expected += "ck_i44 >>" + columns + "<<TF   1  70\n";
  EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace lf

// The quick reading of operation lines finds what the parser finds, and takes the lines that
// real files hold. Over generated lines of every kind (spacing, apostrophes, numbers in front,
// fractions, decimals, odd orders, junk, fourth rows, lines reaching and crossing column 64,
// lines cut short) it either declines or leaves exactly the parser's result, and it declines
// every line on which the parser writes a warning.
#include "core/symmetry/internal/operation_quick.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/symmetry/expression_parser.hpp"
#include "support/phase_runner.hpp"
#include "support/random_text.hpp"

namespace lf {
namespace {

using internal::ParsedOperation;

// The parser's result for a line, from a record whose letter index is `letter_before`.
struct PlainResult {
  ParsedOperation parsed;
  std::string output;
};

PlainResult parse_plainly(RunRecord& record, const std::string& line, std::int32_t letter_before) {
  record.line.assign(line);
  record.letter_index = letter_before;
  record.quoted_count = 0;
  const auto ran = testing_phase::run_phase(
      record, "", [](Conversion& run) { parse_operation_line_plainly(run); });
  PlainResult plain;
  std::memcpy(plain.parsed.coefficients, record.coefficients, sizeof record.coefficients);
  std::memcpy(plain.parsed.trans_twelfths, record.trans_twelfths, sizeof record.trans_twelfths);
  plain.parsed.op_num = record.op_num;
  plain.parsed.quoted = record.quoted_count == 1;
  plain.parsed.last_letter = record.letter_index == letter_before ? 0 : record.letter_index;
  plain.output = ran.output;
  return plain;
}

bool same(const ParsedOperation& a, const ParsedOperation& b) {
  return std::memcmp(a.coefficients, b.coefficients, sizeof a.coefficients) == 0 &&
         std::memcmp(a.trans_twelfths, b.trans_twelfths, sizeof a.trans_twelfths) == 0 &&
         a.op_num == b.op_num && a.quoted == b.quoted && a.last_letter == b.last_letter;
}

// Compares the two readings of `line`; true when the quick one took it.
bool expect_as_parser(RunRecord& record, const std::string& line) {
  // A letter index no line sets, so that the parser's last letter shows even when it is the
  // one the record held.
  const PlainResult plain = parse_plainly(record, line, 7);
  ParsedOperation quick;
  if (!internal::parse_operation_quickly(LineBuffer(line), quick)) return false;
  EXPECT_EQ(plain.output, "") << '"' << line << '"';
  EXPECT_TRUE(same(quick, plain.parsed)) << '"' << line << '"';
  return true;
}

TEST(OperationQuick, TakesTheFormsOfRealFiles) {
  auto record = std::make_unique<RunRecord>();
  const std::string lines[] = {
      "'x, y, z'",
      " 1  'x, y, z'",
      "  2 '-x+1/2, y+1/2, -z+1/2'",
      "x,y,z",
      "  1  x,y,z",
      "10 -x+1/2,y,-z",
      "-1 +x,-y,-z",
      "-x+1/2,1/2-y,-z",
      "'1/2+x,1/2-y,-z'",
      "'x-y, x, z+2/3'",
      "'-X+3/4, Y+1/4, -Z+1/6'",
      "'y, x, -z+5/6'",
      "'x, y, z' ",
      "",
      "loop-like junk first: x,y,z",
      std::string(55, ' ') + "'x,y,z'",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(expect_as_parser(*record, line));
  }
}

TEST(OperationQuick, DeclinesWhatWritesOrReachesFar) {
  auto record = std::make_unique<RunRecord>();
  const std::string lines[] = {
      "'x, y, z+0.5'",                         // a decimal in the third row
      "'x, y, z+1/5'",                         // a fifth
      "'x, y, z, -x'",                         // a fourth row
      "'x,\ty, z'",                            // a tab in the second row
      "\"x, y, z\"",                           // the closing double quote in the third row
      std::string(64, ' ') + "x,y,z",          // beyond column 64
      "'x, y," + std::string(63, ' ') + "z'",  // z in column 70
      std::string(69, ' ') + "'x,y,z'",        // an apostrophe in column 70
      std::string("'x, y, z\0'", 10),          // a NUL byte in the third row
      std::string("x,y\0,z", 7),               // and in the second
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(expect_as_parser(*record, line));
  }
}

// A line of operation-like pieces: rows of signs, letters and fractions in either order, with
// blanks, apostrophes, numbers and stray characters put in at random.
std::string generated_line(testing_text::RandomText& random) {
  static const char* const kPieces[] = {
      "x",   "y",   "z",   "X",   "Y",   "Z",   "-",   "+", "1/2", "1/3", "2/3", "1/4", "3/4",
      "1/6", "5/6", "1/5", "3/5", "1/8", "7/2", "0.5", "1", "2",   "/",   "//",  " ",   "  ",
      "'",   "\"",  "\t",  ".",   "0",   "9",   "a",   "#", "6",   "4/3", "1/1", "x-y"};
  std::string line;
  const int lead = random.pick(4);
  if (lead == 1) line += std::string(static_cast<std::size_t>(random.pick(4)), ' ') + "1 ";
  if (lead == 2) line += random.digits(1 + random.pick(3)) + "  ";
  const bool quoted = random.pick(3) != 0;
  if (quoted) line += "'";
  const int rows = 1 + random.pick(4);
  for (int r = 0; r < rows; ++r) {
    if (r > 0) line += random.pick(3) == 0 ? ", " : ",";
    const int pieces = 1 + random.pick(4);
    for (int p = 0; p < pieces; ++p)
      line += kPieces[random.pick(static_cast<int>(std::size(kPieces)))];
  }
  if (quoted && random.pick(5) != 0) line += "'";
  if (random.pick(8) == 0) line += " 'x,y,z'";
  // Now and then pushed towards and across the columns the quick reading looks at, or cut.
  if (random.pick(6) == 0) line.insert(0, static_cast<std::size_t>(random.pick(70)), ' ');
  if (random.pick(10) == 0) line += std::string(static_cast<std::size_t>(random.pick(60)), 'x');
  if (random.pick(10) == 0)
    line.resize(static_cast<std::size_t>(random.pick(static_cast<int>(line.size()) + 1)));
  return line;
}

// A line of three rows in the forms operation lists use (a sign, one or two letters and a
// fraction in either order), quoted or not, with blanks after the commas or not, and now and
// then one byte changed or a blank put inside a row.
std::string generated_form_line(testing_text::RandomText& random) {
  static const char* const kSigns[] = {"", "-", "+"};
  static const char* const kLetters[] = {"x", "y", "z", "X", "Y", "Z"};
  static const char* const kFractions[] = {"1/2", "1/3", "2/3", "1/4", "3/4",
                                           "1/6", "5/6", "1/5", "3/8", "7/6"};
  const auto pick_of = [&random](const auto& list) {
    return std::string(list[random.pick(static_cast<int>(std::size(list)))]);
  };
  const auto row = [&] {
    std::string text = pick_of(kSigns);
    const std::string letter = pick_of(kLetters);
    const std::string join = random.pick(2) == 0 ? "-" : "+";
    switch (random.pick(5)) {
      case 0:
        return text + letter;
      case 1:
        return text + letter + join + pick_of(kFractions);
      case 2:
        return text + pick_of(kFractions) + join + letter;
      case 3:
        return text + letter + join + pick_of(kLetters);
      default:
        return text + letter + join + pick_of(kLetters) + (random.pick(2) == 0 ? "-" : "+") +
               pick_of(kFractions);
    }
  };
  const std::string comma = random.pick(2) == 0 ? "," : ", ";
  std::string line = row() + comma + row() + comma + row();
  if (random.pick(3) != 0) line = "'" + line + "'";
  if (random.pick(3) == 0) {
    std::string number = " ";
    number += std::to_string(1 + random.pick(48));
    number += ' ';
    line.insert(0, number);
  }
  if (random.pick(6) == 0) {
    static constexpr char kBytes[] = {' ', ',', '\'', '0', '.', 'a', '/', '-', '5', '\0'};
    line[static_cast<std::size_t>(random.pick(static_cast<int>(line.size())))] =
        kBytes[random.pick(static_cast<int>(sizeof kBytes))];
  }
  return line;
}

TEST(OperationQuick, ReadsLinesOfCommonRowsAsTheParser) {
  auto record = std::make_unique<RunRecord>();
  testing_text::RandomText random(35035);
  int taken = 0;
  constexpr int kLines = 60000;
  for (int n = 0; n < kLines; ++n) {
    const std::string line = generated_form_line(random);
    SCOPED_TRACE(line);
    if (expect_as_parser(*record, line)) ++taken;
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(taken, kLines / 2);
  EXPECT_LT(taken, kLines - kLines / 20);
}

TEST(OperationQuick, ReadsGeneratedLinesAsTheParser) {
  auto record = std::make_unique<RunRecord>();
  testing_text::RandomText random(3535);
  int taken = 0;
  constexpr int kLines = 60000;
  for (int n = 0; n < kLines; ++n) {
    const std::string line = generated_line(random);
    SCOPED_TRACE(line);
    if (expect_as_parser(*record, line)) ++taken;
    if (testing::Test::HasFailure()) return;
  }
  // The comparison means something only when both sides occur often.
  EXPECT_GT(taken, kLines / 10);
  EXPECT_LT(taken, kLines - kLines / 10);
}

}  // namespace
}  // namespace lf

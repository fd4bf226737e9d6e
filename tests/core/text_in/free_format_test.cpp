/*
 * Checks how one line of text is split into values for a list of text and real targets, and how a
 * single token becomes a double. The tests go through free_format_read, which fills targets in
 * order and reports a status, a failure kind and the number of the failing item, or call
 * parse_real on a token directly. Most targets start from a marker value, so a test can tell a
 * target that was written from one that was left alone. Some tests reuse variables between reads,
 * so the order of the reads within them matters. The last test covers a separate read by fixed
 * columns.
 */
#include "core/text_in/free_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/text_in/real_syntax.hpp"

namespace lf {
namespace {

using Text8 = FixedText<8>;
using Text80 = FixedText<80>;

// The array behind the braces lives until the end of the calling expression, so passing its
// address and count is valid for the length of this call but must not outlast it.
ReadResult read(std::string_view text, std::initializer_list<ReadTarget> targets) {
  return free_format_read(text, {targets.begin(), targets.size()});
}

// A text target's view has its full width, blanks included, so expected values are filled up the
// same way: "Fe" becomes "Fe" and six blanks. A string longer than n is cut to n.
std::string padded(std::string_view s, std::size_t n = 8) {
  std::string t(s);
  t.resize(n, ' ');
  return t;
}

// Comparing patterns separates 0.0 from -0.0, which compare equal as doubles, and shows a
// difference of a single last bit.
std::uint64_t bits(double d) {
  return std::bit_cast<std::uint64_t>(d);
}

// The item number, counted from 1, is compared only for a failure, so the 0 passed along with
// kNone is a filler and is not checked.
void expect_status(const ReadResult& r, std::int32_t status, ReadFailure failure, int item) {
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.failure, failure);
  if (failure != ReadFailure::kNone) {
    EXPECT_EQ(r.item, item);
  }
}

// ---- Statuses -------------------------------------------------------------------------------

TEST(FreeFormat, ValueEndsAtTheBlankBeforeABracket) {
  // The text does not contain -9, so finding it afterwards would mean the target was never
  // written.
  double v = -9;
  expect_status(read("12.5  (3)", {v}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(v, 12.5);
}

// A bracket is not a separator, so the token is the whole of "12.5(3)", which is no real. The
// number in front of the bracket is not salvaged and the target keeps its value.
TEST(FreeFormat, NumberDirectlyFollowedByABracketIsBad) {
  double v = -9;
  expect_status(read("12.5(3)", {v}), kReadBad, ReadFailure::kBadReal, 1);
  EXPECT_EQ(v, -9);
  // Once the bracket is blanked, the value reads.
  expect_status(read("12.5   ", {v}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(v, 12.5);
}

TEST(FreeFormat, PointQuestionMarkAndBlankText) {
  double v = -9;
  expect_status(read(".", {v}), kReadOk, ReadFailure::kNone, 0);
  // The bits are compared because a lone point must give positive zero, and -0.0 would pass a
  // plain comparison.
  EXPECT_EQ(bits(v), bits(0.0));
  v = -9;
  expect_status(read("?", {v}), kReadBad, ReadFailure::kBadReal, 1);
  EXPECT_EQ(v, -9);
  // Text holding nothing but blanks or tabs counts as ended, just like an empty one: status
  // kReadEnd at item 1, not a bad real.
  expect_status(read(std::string(80, ' '), {v}), kReadEnd, ReadFailure::kEndOfText, 1);
  expect_status(read("", {v}), kReadEnd, ReadFailure::kEndOfText, 1);
  expect_status(read(" \t \t", {v}), kReadEnd, ReadFailure::kEndOfText, 1);
  EXPECT_EQ(v, -9);
}

TEST(FreeFormat, TextEndsBeforeAllTargetsAreRead) {
  Text8 a, b, c, d(std::string_view("old"));
  double x = -9;
  // Three words fill a, b and c, and the fourth target finds no more text, so the item is 4.
  // Targets filled before the end keep their new values, while d and x are untouched.
  expect_status(read("alpha beta gamma", {a, b, c, d, x}), kReadEnd, ReadFailure::kEndOfText, 4);
  EXPECT_EQ(a.view(), padded("alpha"));
  EXPECT_EQ(b.view(), padded("beta"));
  EXPECT_EQ(c.view(), padded("gamma"));
  EXPECT_EQ(d.view(), padded("old"));
  EXPECT_EQ(x, -9);
}

TEST(FreeFormat, FailureItemNumbersCountValues) {
  Text8 t;
  double a = 0, b = 0, c = 0;
  expect_status(read("1 2 x", {a, b, c}), kReadBad, ReadFailure::kBadReal, 3);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // The count runs over targets of both kinds: "word" is item 1, 1.5 is item 2, and the question
  // mark meant for b is item 3.
  expect_status(read("word 1.5 ? 3", {t, a, b, c}), kReadBad, ReadFailure::kBadReal, 3);
  // Null values and repeated values count as values.
  expect_status(read(",,bad", {a, b, c}), kReadBad, ReadFailure::kBadReal, 3);
  // The prefix 2* uses up items 1 and 2 for a and b, so "bad" is met as item 3 although it is only
  // the second token.
  expect_status(read("2*1 bad", {a, b, c}), kReadBad, ReadFailure::kBadReal, 3);
  expect_status(read("x 'ab'c", {t, t}), kReadBad, ReadFailure::kInvalidString, 2);
}

// ---- Separators and null values -------------------------------------------------------------

TEST(FreeFormat, Separators) {
  double v[6] = {};
  // Blanks around a comma or semicolon belong to that one separator, so "4 , 5 ;6" gives 4, 5 and
  // 6 with no null value between them.
  expect_status(read("\t 1.5\t2,3;4 , 5 ;6", {v[0], v[1], v[2], v[3], v[4], v[5]}), kReadOk,
                ReadFailure::kNone, 0);
  EXPECT_EQ(v[0], 1.5);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(v[3], 4);
  EXPECT_EQ(v[4], 5);
  EXPECT_EQ(v[5], 6);
  Text8 word;
  expect_status(read("Fe,", {word}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(word.view(), padded("Fe"));
  expect_status(read("a;b", {word}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(word.view(), padded("a"));
}

TEST(FreeFormat, SlashEndsTheReadWithStatusZero) {
  double a = -9, b = -9, c = -9;
  // The slash stops the read before the third target. That is a success, unlike running out of
  // text, and the 3 behind it is not looked at.
  expect_status(read("1 2 / 3", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, -9);
  a = b = c = -9;
  expect_status(read("1/3", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -9);
  // Nothing is read before the slash, so a still holds the 1 from the read above.
  expect_status(read("  / 1", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 1);
  a = -9;
  expect_status(read("4, /", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, -9);
  Text8 t(std::string_view("keep"));
  // The same target is passed twice, so a read that went on past the slash would leave "cd" in it
  // instead of "ab".
  expect_status(read("ab/cd", {t, t}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(t.view(), padded("ab"));
}

TEST(FreeFormat, NullValuesKeepTheTarget) {
  double a = -1, b = -2, c = -3;
  // A comma with no value before it stands for a null: a is skipped and keeps -1, and 5 goes to b.
  expect_status(read(",5", {a, b}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 5);
  expect_status(read("1,,3", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 3);
  // The 5 expected in b comes from the first read of this test, as both later reads give b a null.
  expect_status(read("7 , , 8", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 8);
  // The first semicolon ends the 9 and the second ends a null for b. Nothing follows for c, so the
  // read ends at item 3 and a trailing separator does not produce one more null.
  expect_status(read("9;;", {a, b, c}), kReadEnd, ReadFailure::kEndOfText, 3);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 5);
  Text8 t(std::string_view("prev"));
  expect_status(read(" , x", {t}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(t.view(), padded("prev"));
}

// ---- Repeat prefixes ------------------------------------------------------------------------

TEST(FreeFormat, RepeatFillsSeveralTargets) {
  double a = 0, b = 0, c = 0, d = 0;
  expect_status(read("2*0.5", {a, b}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 0.5);
  EXPECT_EQ(b, 0.5);
  expect_status(read("2*1 3", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 3);
  // More repeats than targets: the rest is ignored.
  expect_status(read("3*4.5", {a, b}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 4.5);
  EXPECT_EQ(b, 4.5);
  // A huge count is a valid prefix.
  expect_status(read("99999999999999999999999*2.5", {a, b, c, d}), kReadOk, ReadFailure::kNone, 0);
  // The count is far above 2^64, about 1.8e19, so it cannot be held exactly in a 64-bit integer.
  // The last of the four targets shows that the value still lasts for all of them.
  EXPECT_EQ(d, 2.5);
  // A repeated value followed by a slash ends the read once its repeats are used.
  a = b = c = -9;
  expect_status(read("2*1.5/ 7", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(b, 1.5);
  EXPECT_EQ(c, -9);
}

TEST(FreeFormat, RepeatWithoutValueGivesNulls) {
  double a = -1, b = -2, c = -3, d = -4;
  // A separator right after the star means there is no value to repeat, so the prefix skips three
  // targets and the 7 goes to the fourth.
  expect_status(read("3* 7", {a, b, c, d}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, -3);
  EXPECT_EQ(d, 7);
  // The comma closes the group of two nulls and does not add a third, so 5 lands in c.
  expect_status(read("2*,5", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 5);
  expect_status(read("1*;6", {a, b}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 6);
  // c holds 5 from the read above and is set back, so that the check after the slash shows it was
  // not written.
  c = -3;
  expect_status(read("2*/ 5", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(c, -3);
  // At the end of the text: two nulls, then the third target finds nothing.
  expect_status(read("2*", {a, b, c}), kReadEnd, ReadFailure::kEndOfText, 3);
  EXPECT_EQ(a, -1);
}

// With a count of zero the characters stay part of the value. The token is then "0*5" as a whole,
// which a real target refuses and a text target takes as it stands.
TEST(FreeFormat, ZeroCountIsNoPrefix) {
  double a = -9;
  expect_status(read("0*5", {a}), kReadBad, ReadFailure::kBadReal, 1);
  EXPECT_EQ(a, -9);
  Text8 t;
  expect_status(read("0*5", {t}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(t.view(), padded("0*5"));
  // Nor is a star without digits.
  expect_status(read("*5", {a}), kReadBad, ReadFailure::kBadReal, 1);
}

// The repeated characters are interpreted anew for each target, by that target's kind. "2*12"
// therefore gives the text "12" and the real 12, and "2*abc" fills the text first and fails only
// at item 2.
TEST(FreeFormat, RepeatedValueIsReadForEachTargetKind) {
  Text8 t;
  double x = -9;
  expect_status(read("2*12", {t, x}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(t.view(), padded("12"));
  EXPECT_EQ(x, 12);
  expect_status(read("2*abc", {t, x}), kReadBad, ReadFailure::kBadReal, 2);
  EXPECT_EQ(t.view(), padded("abc"));
  EXPECT_EQ(x, 12);
  Text8 u;
  expect_status(read("2*'a b'", {t, u}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(t.view(), padded("a b"));
  EXPECT_EQ(u.view(), padded("a b"));
  // A quoted value cannot be a real.
  expect_status(read("2*'1'", {t, x}), kReadBad, ReadFailure::kBadReal, 2);
  EXPECT_EQ(t.view(), padded("1"));
}

// ---- Texts ----------------------------------------------------------------------------------

TEST(FreeFormat, QuotedTexts) {
  struct Case {
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {"'Fe 2'", "Fe 2"},
      {"  \"Fe 2\" rest", "Fe 2"},
      {"'it''s'", "it's"},
      {"\"a\"\"b\"", "a\"b"},
      {"'a\"b'", "a\"b"},
      {"''", ""},
      {"'ab',cd", "ab"},
      {"'ab';cd", "ab"},
      {"'ab'/", "ab"},
      {"'ab'\tc", "ab"},
      // Cut on the right; a doubled mark counts as one character.
      {"'abcdefghij'", "abcdefgh"},
      {"'abcdefg''h'", "abcdefg'"},
      // No closing mark: the value runs to the end of the text.
      {"'ab", "ab"},
      {"'abc def", "abc def"},
      {"'ab''", "ab'"},
  };
  // Starting from "old" makes the empty quoted value visible: it must overwrite the target with
  // eight blanks, whereas a null value would have left "old" in place.
  for (const auto& c : cases) {
    Text8 t(std::string_view("old"));
    expect_status(read(c.text, {t}), kReadOk, ReadFailure::kNone, 0);
    EXPECT_EQ(t.view(), padded(c.value)) << c.text;
  }
}

// The closing mark is checked before the target is written, so a bad ending leaves "old" in place.
// The other kind of quote mark is no separator either.
TEST(FreeFormat, ClosingMarkMustBeFollowedBySeparator) {
  Text8 t(std::string_view("old"));
  expect_status(read("'ab'c", {t}), kReadBad, ReadFailure::kInvalidString, 1);
  EXPECT_EQ(t.view(), padded("old"));
  expect_status(read("\"ab\"'", {t}), kReadBad, ReadFailure::kInvalidString, 1);
  // A real target meeting a quoted value reports a bad real, whatever follows the quote.
  double x = -9;
  expect_status(read("'1.5'", {x}), kReadBad, ReadFailure::kBadReal, 1);
  expect_status(read("'1.5'c", {x}), kReadBad, ReadFailure::kBadReal, 1);
  EXPECT_EQ(x, -9);
}

TEST(FreeFormat, UnquotedTexts) {
  Text8 t;
  Text80 long_target;
  // A quote mark opens a quoted text only as the first character of a value; further in it is an
  // ordinary character.
  expect_status(read("ab'c\"d", {t}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(t.view(), padded("ab'c\"d"));
  expect_status(read("_atom_site_fract_x", {t}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(t.view(), "_atom_si");
  expect_status(read("   _symmetry_equiv_pos_as_xyz more", {long_target}), kReadOk,
                ReadFailure::kNone, 0);
  EXPECT_EQ(long_target.view(), padded("_symmetry_equiv_pos_as_xyz", 80));
  // A number is a text when the target is a text.
  expect_status(read("5.43(2)", {t}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(t.view(), padded("5.43(2)"));
}

// ---- Reals ----------------------------------------------------------------------------------

TEST(RealSyntax, AcceptedForms) {
  struct Case {
    const char* token;
    double value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The exponent letter may be e or d in either case, or be left out before a sign, so "1.5-3" is
  // 0.0015. A point without digits counts as zero. Results out of range are accepted as infinity
  // or zero and not refused.
  const Case cases[] = {
      {"1.5", 1.5},
      {"-2", -2},
      {"+3.", 3},
      {".5", 0.5},
      {"-.25", -0.25},
      {"1e3", 1000},
      {"1E3", 1000},
      {"1d3", 1000},
      {"1D3", 1000},
      {"1.5e+2", 150},
      {"2.5E-1", 0.25},
      {"2d-1", 0.2},
      {"1.5-3", 1.5e-3},
      {"1.5+3", 1500},
      {"-7.5-1", -0.75},
      {".5e1", 5},
      {"5.e1", 50},
      {"007", 7},
      {"1e0001", 10},
      {".", 0},
      {"+.", 0},
      {".e5", 0},
      {"0e400", 0},
      {"inf", inf},
      {"Inf", inf},
      {"+INF", inf},
      {"-inf", -inf},
      {"infinity", inf},
      {"-InFiNiTy", -inf},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0},
      {"1e99999999999999", inf},
      {"1e-99999999999999", 0},
  };
  // The comparison is exact, with no tolerance, so "2d-1" must give the very double that the
  // literal 0.2 gives.
  for (const auto& c : cases) {
    auto v = parse_real(c.token);
    ASSERT_TRUE(v.has_value()) << c.token;
    EXPECT_EQ(*v, c.value) << c.token;
  }
  // NaN is unequal to everything, itself included, so these tokens cannot go in the table above
  // and are tested with isnan.
  for (const char* nan : {"nan", "NaN", "NAN", "-nan", "+nAn"}) {
    auto v = parse_real(nan);
    ASSERT_TRUE(v.has_value()) << nan;
    EXPECT_TRUE(std::isnan(*v)) << nan;
  }
}

// The sign survives even when the digits are missing or the value underflows, as in "-1e-400".
TEST(RealSyntax, SignOfZeroIsKept) {
  EXPECT_TRUE(std::signbit(*parse_real("-.")));
  EXPECT_TRUE(std::signbit(*parse_real("-0")));
  EXPECT_TRUE(std::signbit(*parse_real("-.e5")));
  EXPECT_TRUE(std::signbit(*parse_real("-1e-400")));
  EXPECT_FALSE(std::signbit(*parse_real("+.")));
  EXPECT_FALSE(std::signbit(*parse_real(".")));
  double v = 1;
  expect_status(read("-.", {v}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(bits(v), bits(-0.0));
}

// A mantissa needs a digit or a point, so "e5" fails where ".e5" is accepted, and an exponent that
// has been started needs a digit. The whole token must match: "infin" is not shortened to "inf",
// nor "1.5(3)" to 1.5.
TEST(RealSyntax, RejectedForms) {
  for (const char* token :
       {"",        "?",     "+",       "-",         "e5",    "E5",   "d5",   "1e",
        "1e+",     "1e-",   "1d",      "1.5d",      "1.2.3", "1..",  "..",   "1.5(3)",
        "12.5(3)", "infin", "infinit", "infinityy", "nanx",  "na",   "--1",  "+-1",
        "1e5.5",   "1ee5",  "1e5e5",   "1-",        "1+",    "1-+3", "0x10", "1f",
        "1,5",     "1 2",   "1_0",     "inf1",      "+inf+"}) {
    EXPECT_FALSE(parse_real(token).has_value()) << '"' << token << '"';
  }
}

TEST(RealSyntax, NearestDoubleValue) {
  struct Case {
    const char* token;
    std::uint64_t bits;
  };
  // Neighbouring tokens sit on either side of a rounding limit: between the largest finite double
  // and infinity, between the largest subnormal and the smallest normal value, and at half the
  // smallest subnormal, below which the result is zero. Expected values are bit patterns, so an
  // error of one unit in the last place fails.
  const Case cases[] = {
      {"0.1", 0x3fb999999999999aull},
      // Forty significant digits just above and just below the half-way point between 1 and
      // the next double (1 + 2^-53 = 1.00000000000000011102230246251565404236316680908203125).
      {"1.000000000000000111022302462515654042364", 0x3ff0000000000001ull},
      {"1.000000000000000111022302462515654042363", 0x3ff0000000000000ull},
      // The exact half-way point rounds to even; anything beyond it, however far out, rounds up.
      {"1.00000000000000011102230246251565404236316680908203125", 0x3ff0000000000000ull},
      {"1.000000000000000111022302462515654042363166809082031250000000001", 0x3ff0000000000001ull},
      {"1.7976931348623157e308", 0x7fefffffffffffffull},
      {"1.7976931348623159e308", 0x7ff0000000000000ull},
      // Subnormals.
      {"2.2250738585072011e-308", 0x000fffffffffffffull},
      {"2.2250738585072012e-308", 0x0010000000000000ull},
      {"1e-310", 0x000012688b70e62bull},
      {"4.9406564584124654e-324", 0x0000000000000001ull},
      {"2.4703282292062328e-324", 0x0000000000000001ull},
      {"2.4703282292062327e-324", 0x0000000000000000ull},
      // The exponent may also be written with d and a bare sign.
      {"1.5-310", 0x00001b9cd1295941ull},
  };
  for (const auto& c : cases) {
    auto v = parse_real(c.token);
    ASSERT_TRUE(v.has_value()) << c.token;
    EXPECT_EQ(bits(*v), c.bits) << c.token;
  }
}

TEST(RealSyntax, VeryLongMantissas) {
  // Longer than any line, with the half-way point decided by the last digit.
  const std::string half = "1.00000000000000011102230246251565404236316680908203125";
  // Appended zeros leave the value exactly half-way, so it rounds to the even neighbour, 1.0. A
  // final 1 after 300 zeros tips it upward, which a parser ignoring digits past some fixed count
  // would miss.
  EXPECT_EQ(bits(*parse_real(half + std::string(300, '0'))), bits(1.0));
  EXPECT_EQ(bits(*parse_real(half + std::string(300, '0') + "1")), 0x3ff0000000000001ull);
  EXPECT_EQ(bits(*parse_real("-" + std::string(400, '0') + "2.5" + std::string(400, '0'))),
            bits(-2.5));
  // The mantissa alone is 1e500, beyond a double, yet with the exponent the value is 1. The
  // position of the point and the exponent have to be combined before the range is judged; the
  // next case does the same with 1e-501 and e501.
  EXPECT_EQ(*parse_real("1" + std::string(500, '0') + ".e-500"), 1.0);
  EXPECT_EQ(*parse_real("." + std::string(500, '0') + "1e501"), 1.0);
  EXPECT_EQ(*parse_real("1" + std::string(400, '0')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(*parse_real("." + std::string(400, '0') + "1"), 0.0);
  EXPECT_FALSE(parse_real(std::string(1000, '9') + "x").has_value());
}

TEST(FreeFormat, RealsInALine) {
  double a = 0, b = 0, c = 0;
  // The read does not search ahead for a number: the name is the first value, so it fails as item
  // 1.
  expect_status(read("_cell_length_a 5.4307", {a}), kReadBad, ReadFailure::kBadReal, 1);
  expect_status(read("  5.4307    ", {a}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 5.4307);
  expect_status(read("1D-2,-Inf nan", {a, b, c}), kReadOk, ReadFailure::kNone, 0);
  EXPECT_EQ(a, 0.01);
  EXPECT_EQ(b, -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(c));
}

// ---- Fixed columns --------------------------------------------------------------------------

TEST(FixedColumnRead, ColumnsTwoAndThree) {
  struct Case {
    std::string_view text;
    const char* value;
  };
  // Columns count from 1, so the result is the second and third characters. Quotes and blanks have
  // no special meaning here, and columns beyond the end of the text read as blanks.
  const Case cases[] = {
      {"xFe  rest", "Fe"}, {" H ", "H "}, {"xH", "H "},  {"ab", "b "},
      {"x", "  "},         {"", "  "},    {"'C'", "C'"},
  };
  for (const auto& c : cases) {
    // The "zz" would show through if missing columns were skipped and not filled with blanks.
    FixedText<2> t(std::string_view("zz"));
    read_columns_2_and_3(c.text, t);
    EXPECT_EQ(t.view(), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace lf

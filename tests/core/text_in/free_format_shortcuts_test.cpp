// The free-format reader takes shortcuts for the values nearly every line holds (plain decimals,
// words). On texts of every kind of value and separator it must give what the reader without
// them gives: the same status, failure and item, and the same value in every target, down to
// the sign of a zero and the targets a read leaves alone.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/text_in/free_format.hpp"
#include "core/text_in/internal/free_format_quick.hpp"
#include "core/text_in/internal/plain_values.hpp"
#include "core/text_in/real_syntax.hpp"
#include "support/random_text.hpp"

namespace lf {
namespace {

class TextMaker : public testing_text::RandomText {
 public:
  using RandomText::RandomText;

  // A decimal: sign, digits and a point in any arrangement, short or long.
  std::string decimal() {
    std::string s;
    const int sign = pick(4);
    if (sign == 1) s += '-';
    if (sign == 2) s += '+';
    const int before = pick(3) == 0 ? pick(20) : pick(4);
    const int after = pick(3) == 0 ? pick(20) : pick(8);
    s += digits(before);
    if (pick(5) != 0) s += '.';
    s += digits(after);
    return s;
  }

  std::string value() {
    switch (pick(16)) {
      case 0:
        return decimal() + (pick(2) ? "e" : "D") + (pick(2) ? "-" : "") + digits(1 + pick(3));
      case 1:
        return decimal() + "-" + digits(1 + pick(2));
      case 2:
        return std::to_string(pick(4)) + "*" + (pick(2) ? decimal() : "");
      case 3:
        return pick(2) ? "'Fe 2'" : "\"a''b\"";
      case 4:
        return pick(2) ? "'open" : "'x'y";
      case 5:
        return pick(2) ? "inf" : "-NaN";
      case 6:
        return pick(2) ? "?" : ".";
      case 7:
        return decimal() + "(" + digits(1) + ")";
      case 8:
        return pick(2) ? "C1" : "_atom_site_fract_x";
      case 9:
        return pick(2) ? "Uani" : "O";
      case 10:
        return std::string(1, "-+."[pick(3)]);
      default:
        return decimal();
    }
  }

  std::string separator() {
    switch (pick(12)) {
      case 0:
        return ",";
      case 1:
        return " , ";
      case 2:
        return ";";
      case 3:
        return "\t";
      case 4:
        return " / ";
      case 5:
        return ",,";
      case 6:
        return "";
      default:
        return std::string(static_cast<std::size_t>(1 + pick(3)), ' ');
    }
  }

  std::string text() {
    std::string t(static_cast<std::size_t>(pick(3)), ' ');
    const int values = pick(10);
    for (int i = 0; i < values; ++i) t += value() + separator();
    // As a line buffer holds it, often: padded with blanks to 80 columns.
    if (pick(2) == 0 && t.size() < 80) t.resize(80, ' ');
    return t;
  }
};

// One set of targets of every kind, filled with marks that show which ones a read left alone.
struct Targets {
  FixedText<2> two{std::string_view("##")};
  FixedText<8> eight[5];
  FixedText<80> eighty{std::string_view("untouched")};
  double reals[9];

  Targets() {
    for (FixedText<8>& t : eight) t.assign("marked");
    for (int i = 0; i < 9; ++i) reals[i] = -1.0 - i;
  }
};

std::vector<ReadTarget> choose(Targets& t, const std::vector<int>& kinds) {
  std::vector<ReadTarget> list;
  int eights = 0, reals = 0;
  for (int kind : kinds) {
    if (kind == 0) list.emplace_back(t.two);
    if (kind == 1) list.emplace_back(t.eight[eights++ % 5]);
    if (kind == 2) list.emplace_back(t.eighty);
    if (kind >= 3) list.emplace_back(t.reals[reals++ % 9]);
  }
  return list;
}

// The quick and the plain reading of `text` into targets of `kinds` (see choose): the same
// results and the same targets, bit for bit.
void expect_same_read(const std::string& text, const std::vector<int>& kinds) {
  Targets fast, plain;
  const std::vector<ReadTarget> fast_list = choose(fast, kinds);
  const std::vector<ReadTarget> plain_list = choose(plain, kinds);
  const ReadResult got = internal::free_format_read_quickly(text, fast_list);
  const ReadResult want = free_format_read_plainly(text, plain_list);
  SCOPED_TRACE("text \"" + text + "\"");
  ASSERT_EQ(got.status, want.status);
  ASSERT_EQ(got.failure, want.failure);
  ASSERT_EQ(got.item, want.item);
  ASSERT_EQ(fast.two, plain.two);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(fast.eight[i], plain.eight[i]);
  ASSERT_EQ(fast.eighty, plain.eighty);
  for (int i = 0; i < 9; ++i)
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.reals[i]),
              std::bit_cast<std::uint64_t>(plain.reals[i]))
        << "real " << i;
}

// The first value alone read into one target of `kind` (see choose), the quick way and the
// plain way: the same results and the same target, bit for bit.
void expect_same_first_value(const std::string& text, int kind) {
  Targets fast, plain;
  const std::vector<ReadTarget> fast_list = choose(fast, {kind});
  const std::vector<ReadTarget> plain_list = choose(plain, {kind});
  const ReadResult got = internal::read_first_value_quickly(text, fast_list[0]);
  const ReadResult want = free_format_read_plainly(text, plain_list);
  SCOPED_TRACE("first value of \"" + text + "\"");
  ASSERT_EQ(got.status, want.status);
  ASSERT_EQ(got.failure, want.failure);
  ASSERT_EQ(got.item, want.item);
  ASSERT_EQ(fast.two, plain.two);
  ASSERT_EQ(fast.eight[0], plain.eight[0]);
  ASSERT_EQ(fast.eighty, plain.eighty);
  ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.reals[0]),
            std::bit_cast<std::uint64_t>(plain.reals[0]));
}

TEST(FreeFormatShortcuts, ReadAsWithoutThem) {
  TextMaker maker(16);
  for (int round = 0; round < 50000; ++round) {
    const std::string text = maker.text();
    std::vector<int> kinds(static_cast<std::size_t>(1 + maker.pick(9)));
    for (int& kind : kinds) kind = maker.pick(7);
    ASSERT_NO_FATAL_FAILURE(expect_same_read(text, kinds));
  }
}

// Words are scanned and line-long targets filled sixteen bytes at a time where the text has
// room. Words of every length up to past a line, their ends on every side of a stretch of
// sixteen bytes, followed by every separator or by the end of the text, read into every kind of
// target: as without the shortcuts.
TEST(FreeFormatShortcuts, LongWordsReadAsWithoutThem) {
  TextMaker maker(3516);
  static constexpr char kWordBytes[] = "_abcXYZ09.-+()#?\0\x80\xff";
  static constexpr const char* kAfter[] = {" ", "\t", ",", ";", "/", "  x", " 1.5", ""};
  for (int round = 0; round < 40000; ++round) {
    std::string text(static_cast<std::size_t>(maker.pick(4) == 0 ? maker.pick(40) : maker.pick(3)),
                     ' ');
    const int length = maker.pick(4) == 0 ? maker.pick(96) : 12 + maker.pick(10);
    for (int i = 0; i < length; ++i)
      text += kWordBytes[maker.pick(static_cast<int>(sizeof kWordBytes) - 1)];
    text += kAfter[maker.pick(static_cast<int>(std::size(kAfter)))];
    if (maker.pick(2) == 0) text += maker.value();
    if (maker.pick(2) == 0 && text.size() < 80) text.resize(80, ' ');
    std::vector<int> kinds(static_cast<std::size_t>(1 + maker.pick(3)));
    for (int& kind : kinds) kind = maker.pick(3) == 0 ? 2 : maker.pick(7);
    ASSERT_NO_FATAL_FAILURE(expect_same_read(text, kinds));
  }
}

// A line's first value alone (its word, the first item of a row), into every kind of target,
// on texts of every kind of value, separator and length, and on words of every length placed
// anywhere in a line: as the reading without shortcuts.
TEST(FreeFormatShortcuts, FirstValueReadsAsWithoutThem) {
  TextMaker maker(2027);
  static constexpr char kWordBytes[] = "_abcXYZ09.-+()#?'\"*\0\r\x80\xff";
  for (int round = 0; round < 50000; ++round) {
    std::string text = maker.text();
    if (maker.pick(2) == 0) {
      text.assign(static_cast<std::size_t>(maker.pick(70)), ' ');
      const int length = maker.pick(3) == 0 ? maker.pick(90) : 1 + maker.pick(16);
      for (int i = 0; i < length; ++i)
        text += kWordBytes[maker.pick(static_cast<int>(sizeof kWordBytes) - 1)];
      text += maker.separator() + maker.value();
      if (maker.pick(4) != 0) text.resize(80, ' ');
    }
    const int kind = maker.pick(4) == 0 ? 2 : maker.pick(4);
    ASSERT_NO_FATAL_FAILURE(expect_same_first_value(text, kind));
  }
}

// An item of up to eight bytes is read as a plain decimal from one word: digits with at most
// one point and a sign in front, whatever the bytes after it in the word. Items of every such
// arrangement and of bytes that are not one, against the plain decimal's reading of the item
// alone.
TEST(FreeFormatShortcuts, WordDecimalsAsPlainDecimals) {
  TextMaker maker(88);
  static constexpr char kBytes[] = "0123456789....+-eE*x\0\r\x80\xff\xf9\xfa";
  for (int round = 0; round < 300000; ++round) {
    char word_bytes[8];
    for (char& b : word_bytes) b = kBytes[maker.pick(static_cast<int>(sizeof kBytes) - 1)];
    const auto length = static_cast<unsigned>(1 + maker.pick(8));
    for (unsigned i = 0; i < length; ++i)
      if (maker.pick(3) != 0) word_bytes[i] = static_cast<char>('0' + maker.pick(10));
    std::uint64_t bytes;
    std::memcpy(&bytes, word_bytes, 8);
    const std::string item(word_bytes, length);
    double quick = -7.5, plain = -7.5;
    const bool quick_ok = internal::signed_word_decimal(bytes, length, quick);
    const char* p = item.data();
    const bool plain_ok =
        internal::plain_real(p, item.data() + item.size(), plain) && p == item.data() + length;
    SCOPED_TRACE("item \"" + item + "\"");
    ASSERT_EQ(quick_ok, plain_ok);
    if (plain_ok) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(quick), std::bit_cast<std::uint64_t>(plain));
    }
  }
}

TEST(FreeFormatShortcuts, WordDecimalCases) {
  struct Case {
    const char* item;
    double value;
  };
  for (const Case& c :
       {Case{"0.577916", 0.577916}, Case{"-0.5", -0.5}, Case{"+.25", 0.25}, Case{"3.", 3.0},
        Case{"12345678", 12345678.0}, Case{"-1234567", -1234567.0}, Case{".1234567", 0.1234567},
        Case{"1234567.", 1234567.0}, Case{"-0", -0.0}, Case{"7", 7.0}, Case{"0.02", 0.02}}) {
    std::uint64_t bytes = 0x2020202020202020ull;
    const std::string item(c.item);
    std::memcpy(&bytes, item.data(), item.size());
    double value = -1.0;
    ASSERT_TRUE(internal::signed_word_decimal(bytes, static_cast<unsigned>(item.size()), value))
        << c.item;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value)) << c.item;
  }
  for (const char* item : {"-", "+", ".", "-.", "1.2.3", "1e5", "1-2", "+-1", "12345.6x"}) {
    std::uint64_t bytes = 0x2020202020202020ull;
    std::memcpy(&bytes, item, std::string_view(item).size());
    double value = -1.0;
    EXPECT_FALSE(internal::signed_word_decimal(
        bytes, static_cast<unsigned>(std::string_view(item).size()), value))
        << item;
    EXPECT_EQ(value, -1.0) << item;
  }
}

// A line-long target given a word of each length from its first column, in a line of 80
// columns: the word, then blanks to the end.
TEST(FreeFormatShortcuts, LineLongWordOfEachLength) {
  for (std::size_t length = 1; length <= 80; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    std::string expected = text;
    expected.resize(80, ' ');
    text.resize(80, ' ');
    FixedText<80> word(std::string_view("marked"));
    const ReadTarget target(word);
    ASSERT_EQ(internal::free_format_read_quickly(text, {&target, 1}).status, kReadOk) << length;
    EXPECT_EQ(word.view(), expected) << length;
  }
}

// A real read from an 8-character item takes the item's bytes at once when it is one plain
// decimal up to blanks. Items of every arrangement of digits, points, signs, blanks, tabs,
// separators, letters and NUL bytes: the same status and value (down to its bits, and an
// untouched target where the read leaves it) as the reading without shortcuts.
TEST(FreeFormatShortcuts, ItemRealsReadAsWithoutThem) {
  std::mt19937_64 random(808);
  const auto pick = [&random](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
  };
  static constexpr char kBytes[] = "0123456789........   +-e\t,;/'xD\0";
  for (int round = 0; round < 200000; ++round) {
    FixedText<8> item;
    const int filled = pick(9);
    for (int i = 0; i < filled; ++i)
      item.chars[static_cast<std::size_t>(i)] =
          pick(3) == 0 ? kBytes[pick(static_cast<int>(sizeof kBytes) - 1)]
                       : static_cast<char>('0' + pick(10));
    double quick = -7.5, plain = -7.5;
    const ReadTarget target = plain;
    const ReadResult want = free_format_read_plainly(item.view(), {&target, 1});
    const ReadResult got = internal::read_item_real_quickly(item, quick);
    SCOPED_TRACE("item \"" + std::string(item.view()) + "\"");
    ASSERT_EQ(got.status, want.status);
    ASSERT_EQ(got.failure, want.failure);
    ASSERT_EQ(got.item, want.item);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(quick), std::bit_cast<std::uint64_t>(plain));
  }
}

TEST(FreeFormatShortcuts, ItemRealCases) {
  struct Case {
    const char* item;
    double value;
  };
  for (const Case& c :
       {Case{"1.0", 1.0}, Case{"1", 1.0}, Case{"0.5", 0.5}, Case{".25", 0.25}, Case{"3.", 3.0},
        Case{"12345678", 12345678.0}, Case{"1234567.", 1234567.0}, Case{".1234567", 0.1234567},
        Case{"0.333 x", 0.333}, Case{"-0.5", -0.5}, Case{" 0.75", 0.75}}) {
    double value = -1.0;
    ASSERT_EQ(read_item_real(FixedText<8>(std::string_view(c.item)), value).status, kReadOk)
        << c.item;
    EXPECT_EQ(value, c.value) << c.item;
  }
}

// Plain decimals of up to 15 digits take a short way to their value; it must be the nearest
// double, as the library's conversion gives it.
TEST(FreeFormatShortcuts, PlainDecimalsAreTheNearestDouble) {
  TextMaker maker(1216);
  for (int round = 0; round < 50000; ++round) {
    std::string token = maker.decimal();
    auto got = parse_real(token);
    std::string plain = token[0] == '+' ? token.substr(1) : token;
    if (plain == "." || plain == "-." || plain.empty() || plain == "-") {
      continue;
    }
    double want = 0.0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), want);
    if (error != std::errc() || end != plain.data() + plain.size()) continue;
    ASSERT_TRUE(got.has_value()) << token;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(want)) << token;
    // Read from a line as well, where the digits are taken several at a time, and from the
    // bare token, where they are not.
    for (const std::string& text : {token + std::string(80, ' '), token}) {
      double read = -1.0;
      ReadTarget target(read);
      ASSERT_EQ(internal::free_format_read_quickly(text, {&target, 1}).status, kReadOk) << token;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(want)) << token;
    }
  }
}

}  // namespace
}  // namespace lf

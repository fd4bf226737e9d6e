// An atom-site row is read by a shortcut that takes a row of plain words and decimals in one walk
// and the row's two reads (with and without the items after z) as one. On rows of every kind of
// value, separator and length it must give what the two plain reads give: the same status, the
// same values in every target (a value a row leaves empty keeps the row before's), and, where it
// takes the occupancy's value with its item, the value the item's own read gives.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "core/text_in/free_format.hpp"
#include "core/text_in/internal/row_values_quick.hpp"
#include "core/text_in/row_values.hpp"
#include "support/random_text.hpp"

namespace lf {
namespace {

class RowMaker : public testing_text::RandomText {
 public:
  using RandomText::RandomText;

  std::string decimal() {
    std::string s;
    const int sign = pick(5);
    if (sign == 1) s += '-';
    if (sign == 2) s += '+';
    s += digits(pick(6) == 0 ? pick(20) : pick(3));
    if (pick(6) != 0) s += '.';
    s += digits(pick(6) == 0 ? pick(20) : pick(9));
    return s;
  }

  // Mostly what rows hold; now and then anything the free-format reading knows.
  std::string value() {
    switch (pick(40)) {
      case 0:
        return decimal() + (pick(2) ? "e" : "D") + (pick(2) ? "-" : "") + digits(1 + pick(2));
      case 1:
        return std::to_string(pick(4)) + "*" + (pick(2) ? decimal() : "");
      case 2:
        return pick(2) ? "'Fe 2'" : "\"a''b\"";
      case 3:
        return pick(2) ? "'open" : "x'y";
      case 4:
        return pick(2) ? "?" : ".";
      case 5:
        return std::string(static_cast<std::size_t>(9 + pick(30)), "AB12"[pick(4)]);
      case 6:
        return std::string(1, "-+.\r"[pick(4)]);
      case 7:
        return std::string(
            "C\0"
            "1",
            3);
      case 8:
        return "12*";
      case 9:
        return decimal() + "/";
      case 10:
        return pick(2) ? "inf" : "NaN";
      default:
        return pick(3) == 0 ? std::string("Zr") + digits(pick(3)) : decimal();
    }
  }

  std::string separator() {
    switch (pick(30)) {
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
      case 7:
        return " \t ";
      default:
        return std::string(static_cast<std::size_t>(1 + pick(2) * pick(4)), ' ');
    }
  }

  // A row of 0 to 10 values, cut anywhere now and then, as a line buffer holds it: padded with
  // blanks to 80 columns, or cut there.
  std::string row() {
    std::string t(static_cast<std::size_t>(pick(3)), ' ');
    const int values = pick(4) == 0 ? pick(11) : 5 + pick(4);
    for (int i = 0; i < values; ++i) t += value() + separator();
    if (pick(10) == 0) t.resize(static_cast<std::size_t>(pick(static_cast<int>(t.size()) + 1)));
    t.resize(80, ' ');
    return t;
  }
};

// Rows of plain items the way most files write them, which a shortcut splits at their blanks
// when its items end within the first 64 columns: items of every length (decimals up to past
// eight bytes, words with quotes, stars, CR and NUL bytes inside), runs of blanks and tabs
// between them, rows that reach past column 64, and after the items anything at all.
class PlainRowMaker : public testing_text::RandomText {
 public:
  using RandomText::RandomText;

  std::string item() {
    switch (pick(12)) {
      case 0:
        return std::string(static_cast<std::size_t>(1 + pick(14)), "Ab1.-"[pick(5)]);
      case 1:
        return std::string("O1") + "'\"*\r"[pick(4)] + (pick(2) ? "" : "x");
      case 2:
        return std::string("C\0", 2) + digits(pick(3));
      case 3:
        return pick(2) ? "?" : "1e-3";
      case 4:
        return pick(2) ? "-0" : "+.5";
      case 5:
        return std::string(1, "'\",;/*"[pick(6)]) + digits(1 + pick(2));
      default: {
        std::string s = pick(4) == 0 ? "-" : "";
        s += digits(pick(3)) + (pick(5) ? "." : "") + digits(pick(4) == 0 ? pick(12) : pick(7));
        return s.empty() ? "0" : s;
      }
    }
  }

  std::string gap() {
    if (pick(6) == 0)
      return std::string(1, '\t') + std::string(static_cast<std::size_t>(pick(3)), ' ');
    return std::string(static_cast<std::size_t>(1 + (pick(4) == 0 ? pick(12) : 0)), ' ');
  }

  std::string row(int leading) {
    std::string t(static_cast<std::size_t>(pick(3) == 0 ? pick(20) : 0), ' ');
    const int items = leading + 5 - (pick(8) == 0 ? 1 + pick(3) : 0);
    for (int i = 0; i < items; ++i) t += item() + gap();
    if (pick(3) == 0) t += std::string(1, ",;/'\"*x"[pick(7)]) + item();
    if (pick(12) == 0) t.resize(static_cast<std::size_t>(pick(static_cast<int>(t.size()) + 1)));
    t.resize(80, ' ');
    return t;
  }
};

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What the row before left, marked so that a target a read leaves alone shows.
RowValues marked_values() {
  RowValues values;
  for (FixedText<8>& t : values.leading) t.assign("before");
  values.column_after_z.assign("U before");
  values.occupancy_text.assign("0.5");
  values.xyz = {-1.0, -2.0, -3.0};
  return values;
}

void expect_same_read(std::string_view row, int leading) {
  RowValues quick = marked_values();
  RowValues plain = marked_values();
  const RowRead a = internal::read_row_values_quickly(row, leading, quick);
  const RowRead b = read_row_values_plainly(row, leading, plain);
  SCOPED_TRACE(testing::Message() << "leading " << leading << " row [" << row << "]");
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.with_occupancy, b.with_occupancy);
  for (std::size_t i = 0; i < quick.leading.size(); ++i)
    EXPECT_EQ(quick.leading[i].view(), plain.leading[i].view());
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(same_bits(quick.xyz[i], plain.xyz[i])) << quick.xyz[i] << " " << plain.xyz[i];
  EXPECT_EQ(quick.column_after_z.view(), plain.column_after_z.view());
  EXPECT_EQ(quick.occupancy_text.view(), plain.occupancy_text.view());
  EXPECT_FALSE(b.occupancy_known);
  if (a.occupancy_known) {
    EXPECT_TRUE(a.with_occupancy);
    double item_value = -7.0;
    const ReadTarget target = item_value;
    EXPECT_EQ(free_format_read_plainly(plain.occupancy_text.view(), {&target, 1}).status, kReadOk);
    EXPECT_TRUE(same_bits(a.occupancy, item_value)) << a.occupancy << " " << item_value;
  }
}

TEST(RowValuesShortcut, ReadsAsThePlainReads) {
  RowMaker maker(35);
  for (int round = 0; round < 60000; ++round) {
    const std::string row = maker.row();
    expect_same_read(row, 1 + maker.pick(4));
    if (testing::Test::HasFailure()) break;
  }
}

TEST(RowValuesShortcut, ReadsPlainRowsAsThePlainReads) {
  PlainRowMaker maker(64);
  for (int round = 0; round < 60000; ++round) {
    const int leading = 1 + maker.pick(4);
    const std::string row = maker.row(leading);
    expect_same_read(row, leading);
    if (testing::Test::HasFailure()) break;
  }
}

// Rows whose last item ends on each side of the columns the shortcut splits at once: from well
// inside them to past them, and a row that fills all 80 columns.
TEST(RowValuesShortcut, ReadsRowsEndingAroundTheSplitColumns) {
  for (std::size_t pad = 0; pad <= 40; ++pad) {
    std::string row = std::string(pad, ' ') + "Fe12 Fe -0.577916 0.762128 .965099 0.0213(4) 0.5";
    row.resize(80, ' ');
    expect_same_read(row, 2);
    std::string long_occupancy = std::string(pad, ' ') + "C1 C 0.5 0.25 0.125 U 0.33333333333";
    long_occupancy.resize(80, ' ');
    expect_same_read(long_occupancy, 2);
  }
  std::string full = "C1 C 0.5 0.25 0.125 0.02 ";
  full.resize(80, '7');
  expect_same_read(full, 2);
}

TEST(RowValuesShortcut, ReadsTheRowsOfEveryShape) {
  // Each row against every count of items in front of x, including counts no row reader uses.
  const std::string_view rows[] = {
      "C1 C 0.577916 0.762128 0.965099 0.02 1.0",
      "C1 C -0.5 +.25 1. 0.02 0.333333333",
      "C1 C 0.5 0.25 0.125",                      // nothing after z
      "C1 C 0.5 0.25 0.125 Uiso",                 // one item after z
      "C1 C 0.5 0.25",                            // cut before z
      "",                                         // empty
      "C1\tC\t0.5\t0.25\t0.125\t0.02\t1",         // tabs
      "C1 C 0.5 0.25 0.125 2*0.5",                // a repeat after z fills both items
      "C1 C 0.5 0.25 0.125, 0.02 ,1",             // separators
      "C1 C 0.5,,0.125 0.02 1",                   // a null y
      "C1 C 0.5 0.25 / 0.02 1",                   // a slash before z
      "C1 C 0.5 0.25 0.125 / 1",                  // a slash after z
      "C1 C 0.5 0.25 0.125 0.02 1.00000000001",   // an occupancy longer than its item
      "C1 C 0.5 0.25 1e-1 0.02 1",                // an exponent
      "C1 C 0.5 0.25 0.1234567890123456 0.02 1",  // more digits than are exact
      "'C 1' C 0.5 0.25 0.125 0.02 1",            // a quoted label
      "3*C 0.5 0.25 0.125 0.02 1",                // a repeated label
      "C1 C 0.5 0.25 0.125 0.02 .",               // an occupancy that is no number
      "C1 C 0.5 0.25 0.125 0.02 -0",              // negative zero
      "C1 C 0.5 0.25 0.125 0.02 1\r",             // a carriage return
      "C1 C x 0.25 0.125 0.02 1",                 // a coordinate that is no number
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ C 0.5 0.25 0.125 UUUUUUUUUUUU 1",  // long items
  };
  for (const std::string_view row : rows) {
    std::string padded(row);
    padded.resize(80, ' ');
    for (int leading = 0; leading <= 5; ++leading) {
      expect_same_read(row, leading);
      expect_same_read(padded, leading);
    }
  }
}

TEST(RowValuesShortcut, TakesTheCommonRowWhole) {
  RowValues values = marked_values();
  const RowRead read = read_row_values("C1 C 0.577916 0.762128 0.965099 0.02 1.0", 2, values);
  EXPECT_EQ(read.status, kReadOk);
  EXPECT_TRUE(read.with_occupancy);
  EXPECT_EQ(values.leading[0].view(), "C1      ");
  EXPECT_EQ(values.leading[1].view(), "C       ");
  EXPECT_EQ(values.leading[2].view(), "before  ");
  EXPECT_EQ(values.xyz[0], 0.577916);
  EXPECT_EQ(values.xyz[1], 0.762128);
  EXPECT_EQ(values.xyz[2], 0.965099);
  EXPECT_EQ(values.column_after_z.view(), "0.02    ");
  EXPECT_EQ(values.occupancy_text.view(), "1.0     ");
}

TEST(RowValuesShortcut, ReadsARowWithoutItemsAfterZThroughZ) {
  RowValues values = marked_values();
  const RowRead read = read_row_values("O1 0.5 0.25 0.125", 1, values);
  EXPECT_EQ(read.status, kReadOk);
  EXPECT_FALSE(read.with_occupancy);
  EXPECT_EQ(values.xyz[2], 0.125);
  EXPECT_TRUE(values.column_after_z.is_blank());
  EXPECT_TRUE(values.occupancy_text.is_blank());
}

TEST(RowValuesShortcut, ReportsARowCutBeforeZ) {
  RowValues values = marked_values();
  EXPECT_EQ(read_row_values("O1 0.5 0.25", 1, values).status, kReadEnd);
  EXPECT_EQ(read_row_values("O1 0.5 zz 0.125", 1, values).status, kReadBad);
}

}  // namespace
}  // namespace lf

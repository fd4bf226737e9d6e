#include "core/text_out/layout.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_out/writer.hpp"

namespace lf {
namespace {

// The block every writer of these tests collects into, one at a time.
OutputBlock& output_block() {
  static OutputBlock block;
  return block;
}

std::string rendered(std::string_view layout, const std::vector<Item>& items) {
  StringSink sink;
  {
    BufferedWriter out(sink, output_block());
    render_by_walking(out, Layout(layout), std::span<const Item>(items.data(), items.size()));
  }
  return sink.text;
}

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

struct LayoutCase {
  const char* layout;
  std::vector<Item> items;
  std::string expected;
};

// Every layout string a conversion uses, with items that exercise its columns.
TEST(Render, EveryLayoutOfTheProgram) {
  const std::vector<LayoutCase> cases = {
      {"(a)",
       {"$dolines      latticefiller vers 220221"},
       "$dolines      latticefiller vers 220221\n"},
      // Text items keep their trailing blanks.
      {"(2a)", {"$title ", "ab  "}, "$title ab  \n"},
      {"(3a)", {"x", " y", "z "}, "x yz \n"},
      {"(9a)", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, "abcdefghi\n"},
      // Fewer items than elements: the line ends at the first element without an item.
      {"(9a)", {"ck_cell_A>>", "12345"}, "ck_cell_A>>12345\n"},
      // More items than elements and no group: the walk starts again at the beginning.
      {"(9a)", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "abcdefghi\nj\n"},
      {"(a/a/a)",
       {"Error: file ended while expecting", "_symmetry_equiv_pos_as_xyz  or",
        "_space_group_symop_operation_xyz"},
       "Error: file ended while expecting\n_symmetry_equiv_pos_as_xyz  or\n"
       "_space_group_symop_operation_xyz\n"},
      {"(/a)", {"x"}, "\nx\n"},
      {"(a,i3,3a)", {"ck_i10", 5010, ">>", "w ", "<<"}, "ck_i10***>>w <<\n"},
      {"(a,i3,3a)", {"ck_i10", -1, ">>", "w ", "<<"}, "ck_i10 -1>>w <<\n"},
      {"(a,i2,a)", {"n=", 7, "."}, "n= 7.\n"},
      {"(a,i4)", {"x", -123}, "x-123\n"},
      {"(a,i5)", {"count", 42}, "count   42\n"},
      {"(a,2i9)",
       {"p", 1, -22},
       std::string("p") + blanks(8) + std::string("1") + blanks(6) + "-22\n"},
      {"(i5,a)", {12345, " atoms"}, "12345 atoms\n"},
      {"(i5,a)", {123456, " atoms"}, "***** atoms\n"},
      {"(a,i5,2x,a)", {"k", 3, "z"}, "k    3  z\n"},
      // One item: the walk stops at i5; nothing else is written.
      {"(a,i5,2x,a)", {"k"}, "k\n"},
      // Two items: the pending blanks of 2x are never written.
      {"(a,i5,2x,a)", {"k", 3}, "k    3\n"},
      // The reading layout renders too: a short item is padded on the left, a long one cut.
      {"(1x,a2)", {"Fe"}, " Fe\n"},
      {"(1x,a2)", {"H"}, "  H\n"},
      {"(1x,a2)", {"Fe3"}, " Fe\n"},
      {"(a,6f10.5)",
       {"$abc", 1.0, 2.5, -0.0, 0.125, 1e6, 3.14159265},
       "$abc   1.00000   2.50000  -0.00000   0.12500**********   3.14159\n"},
      {"(3a,2L)", {"a", "b", "c", true, false}, "abcTF\n"},
      {"(3a,2L,2i4)", {"a", "b", "c", false, true, 1, -1}, "abcFT   1  -1\n"},
      {"(3a,2L,4i4)", {"x", "y", "z", true, true, 1, 22, 333, 4444}, "xyzTT   1  22 3334444\n"},
      {"(3a,2L,5i4)",
       {"x", "y", "z", false, false, 1, 2, 3, 10000, -999},
       "xyzFF   1   2   3****-999\n"},
      // Five items: the first line, then the slash, then a stop at the sixth element, which
      // leaves an empty line.
      {"(3a,i3,a/a)", {"a", "b", "c", 7, "d"}, "abc  7d\n\n"},
      {"(3a,i3,a/a)", {"a", "b", "c", 7, "d", "e"}, "abc  7d\ne\n"},
      {"(a,i4,4(i5,2i3),2x,L1,2x,a)",
       {"op", 1, 10, 1, -1, 20, 0, 0, 30, -1, 1, 40, 12, 5, true, "x+y,z"},
       "op   1   10  1 -1   20  0  0   30 -1  1   40 12  5  T  x+y,z\n"},
      {"(a,2i4,2x,L1,2x,a,4(i5,2i3))",
       {"ck", 2, 3, false, "txt", 10, 1, -1, 20, 0, 0, 30, -1, 1, 40, 12, 5},
       "ck   2   3  F  txt   10  1 -1   20  0  0   30 -1  1   40 12  5\n"},
      // Items beyond the layout: the walk resumes at the group 4(i5,2i3), with its count.
      {"(a,2i4,2x,L1,2x,a,4(i5,2i3))",
       {"ck", 2, 3, false, "txt", 10, 1, -1, 20, 0, 0, 30, -1, 1,  40,
        12,   5, 1, 2,     3,     4,  5, 6,  7,  8, 9, 10, 11, 12, 13},
       "ck   2   3  F  txt   10  1 -1   20  0  0   30 -1  1   40 12  5\n"
       "    1  2  3    4  5  6    7  8  9   10 11 12\n"
       "   13\n"},
      {"(i5/(4f10.3))",
       {3, 1.0, 2.0, 3.0, 4.0, -0.5, 0.0625, 10.0, 100.0, 0.0005, -0.0005, 12345.6789, 1234567.0},
       "    3\n"
       "     1.000     2.000     3.000     4.000\n"
       "    -0.500     0.063    10.000   100.000\n"
       "     0.001    -0.001 12345.679**********\n"},
      // One item: the slash ends the first line and the walk stops at the first f10.3.
      {"(i5/(4f10.3))", {3}, "    3\n\n"},
      {"(2a,2x,3f10.5,i6,3a)",
       {"ck_f ", "Fe", 0.25, -0.5, 1.0 / 3.0, 12, "a", "b", "c"},
       "ck_f Fe     0.25000  -0.50000   0.33333    12abc\n"},
      {"(a,3x,3f10.5,2i6,a)",
       {"ck_c", 0.1, 0.2, 0.7, 1, 2, "x"},
       "ck_c      0.10000   0.20000   0.70000     1     2x\n"},
      {"(10x,3f20.14)",
       {1.0, -2.5, 0.1},
       blanks(10) + "    1.00000000000000   -2.50000000000000    0.10000000000000\n"},
      // Eight items: the line ends after the second f7.3; neither 2x nor 3f8.4 is written.
      {"(a2,8x,3f20.14,i3,i4,2f7.3,2x,3f8.4)",
       {"H ", 1.5, 2.0, -3.25, 1, 12, 0.0625, -0.0625},
       std::string("H ") + blanks(8) +
           "    1.50000000000000    2.00000000000000   -3.25000000000000  1  12  0.063 -0.063\n"},
      {"(a2,8x,3f20.14,i3,i4,2f7.3,2x,3f8.4)",
       {"H", 1.5, 2.0, -3.25, 1, 12, 0.0625, -0.0625, 1.0, -0.00004, 123.45678},
       std::string(" H") + blanks(8) +
           "    1.50000000000000    2.00000000000000   -3.25000000000000  1  12  0.063 -0.063"
           "    1.0000 -0.0000123.4568\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rendered(c.layout, c.items), c.expected)
        << c.layout << " with " << c.items.size() << " items";
}

TEST(Render, TextWidthCutsOrPads) {
  EXPECT_EQ(rendered("(a2)", {"Fe3"}), "Fe\n");
  EXPECT_EQ(rendered("(a2)", {"H "}), "H \n");
  EXPECT_EQ(rendered("(a5)", {"ab"}), "   ab\n");
  EXPECT_EQ(rendered("(a3)", {"abc"}), "abc\n");
  EXPECT_EQ(rendered("(a)", {""}), "\n");
  // An item holding an 80-character line keeps every trailing blank.
  EXPECT_EQ(rendered("(2a)", {"$title ", std::string_view(std::string("x") + blanks(79))}),
            std::string("$title x") + blanks(79) + "\n");
}

TEST(Render, PendingBlanksAndSlashes) {
  // Blanks before the first item are written; pending ones at a line end are dropped.
  EXPECT_EQ(rendered("(3x,a,2x/a,4x)", {"b", "c"}), "   b\nc\n");
  EXPECT_EQ(rendered("(3x,a,2x/a,4x)", {"b", "c", "d"}), "   b\nc\n   d\n\n");
  // Blanks pending from 1x and from a text width add up.
  EXPECT_EQ(rendered("(a,1x,a3)", {"p", "q"}), "p   q\n");
  // Consecutive slashes write empty lines; the walk runs through them up to the first item.
  EXPECT_EQ(rendered("(//a)", {"z"}), "\n\nz\n");
  EXPECT_EQ(rendered("(a//a)", {"y", "z"}), "y\n\nz\n");
}

TEST(Render, GroupsRepeatAndNest) {
  EXPECT_EQ(rendered("(2(a,i2))", {"a", 1, "b", 2}), "a 1b 2\n");
  EXPECT_EQ(rendered("(a,2(i2,2(a)))", {"x", 1, "p", "q", 2, "r", "s"}), "x 1pq 2rs\n");
  // Reversion resumes at the last top-level group, not at an earlier one.
  EXPECT_EQ(rendered("(i1,(a),2(i2))", {1, "a", 2, 3, 4, 5, 6}), "1a 2 3\n 4 5\n 6\n");
  // Stop inside a group when the items run out.
  EXPECT_EQ(rendered("(2(a,i2))", {"a", 1, "b"}), "a 1b\n");
}

TEST(Render, LettersInEitherCase) {
  EXPECT_EQ(rendered("(2A,I3,F6.2,2X,L2)", {"a", "b", 5, 1.5, true}), "ab  5  1.50   T\n");
  EXPECT_EQ(rendered("(l1,2L)", {true, false, true}), "TFT\n");
}

// Layouts are parsed when the program is compiled, and the kinds of a line's items are checked
// against the fields they land on. A malformed layout or a misfit item is a compile error; these
// are the checks that decide it.
constexpr bool parses(std::string_view text) {
  return Layout::error_in(text) == nullptr;
}
static_assert(parses("(a,3x,3f10.5,2i6,a)"));
static_assert(parses("(i5/(4f10.3))"));
static_assert(parses("(2A,I3,F6.2,2X,L2)"));
static_assert(!parses("a)"));          // no opening parenthesis
static_assert(!parses("(a,3q)"));      // no such element
static_assert(!parses("(a,(i5)"));     // a group left open
static_assert(!parses("(a)i5)"));      // text after the closing parenthesis
static_assert(!parses("(2(3(a)))4"));  // text after the closing parenthesis

constexpr Layout kGroups{"(a,2i4,2x,L1,2x,a,4(i5,2i3))"};
static_assert(kGroups.nodes().size() == 13);
static_assert(kGroups.reversion_index() == 7);  // the group 4(i5,2i3)
static_assert(kGroups.nodes()[7].op == Layout::Op::kOpen && kGroups.nodes()[7].repeat == 4);

template <typename... Values>
constexpr bool fits(const Layout& layout) {
  const Item::Kind kinds[] = {item_kind<Values>()..., Item::Kind::kText};
  return items_fit(layout, std::span<const Item::Kind>(kinds, sizeof...(Values)));
}
constexpr Layout kAtomLine{"(a,3x,3f10.5,2i6,a)"};
static_assert(
    fits<const char*, double, double, double, std::int32_t, std::int32_t, const char*>(kAtomLine));
static_assert(fits<std::string_view>(kAtomLine));            // fewer items than fields
static_assert(!fits<const char*, std::int32_t>(kAtomLine));  // an integer for an f field
static_assert(!fits<const char*, double, bool>(kAtomLine));  // a logical for an f field
static_assert(!fits<double>(kAtomLine));                     // a real for an a field
// Items beyond the layout go round again from its last group, and are checked there too.
constexpr Layout kListing{"(i5/(4f10.3))"};
static_assert(fits<std::int32_t, double, double, double, double, double, double>(kListing));
static_assert(!fits<std::int32_t, double, double, double, double, std::int32_t>(kListing));
// Items and no field to take them.
static_assert(!fits<const char*>(Layout{"(/)"}));

TEST(Render, CheckedLayoutWritesAsTheParsedOne) {
  StringSink sink;
  {
    BufferedWriter out(sink, output_block());
    render(out, layout<"(a,i5,2x,a)">, "k", 3, std::string_view("z"));
    render(out, layout<"(3a,2L)">, "a", "b", "c", true, false);
  }
  EXPECT_EQ(sink.text, "k    3  z\nabcTF\n");
}

// A line written through a checked layout follows steps worked out when the program is
// compiled; it must come out as the walk of the parsed layout writes it, also where items go
// round again, lines end inside the layout, blanks come before a line end and texts are cut
// or padded.
template <LayoutText Text, typename... Values>
void expect_planned_as_walked(const Values&... values) {
  StringSink planned;
  {
    BufferedWriter out(planned, output_block());
    render(out, layout<Text>, values...);
  }
  EXPECT_EQ(planned.text, rendered(Text.view(), {Item(values)...})) << Text.view();
}

TEST(Render, PlannedStepsWriteAsTheWalk) {
  expect_planned_as_walked<"(i1,(a),2(i2))">(1, "a", 2, 3, 4, 5, 6);
  expect_planned_as_walked<"(3x,a,2x/a,4x)">("b", "c", "d");
  expect_planned_as_walked<"(//a)">("z");
  expect_planned_as_walked<"(a2,a5,a)">("Fe3", "ab", "");
  expect_planned_as_walked<"(i5/(4f10.3))">(7, 1.0, -2.5, 1e9, 0.0005, -0.0, 3.25);
  expect_planned_as_walked<"(a,2(i2,2(a)))">("x", 1, "p", "q", 2, "r", "s");
  expect_planned_as_walked<"(2A,I3,F6.2,2X,L2)">("a", "b", -55, 1.5, true);
  expect_planned_as_walked<"(a2,8x,3f20.14,i3,i4,2f7.3)">("O", 12.5, -0.25, 1e-9, 1, -999, 2.5,
                                                          1e300);
}

// Planned text fields copy short texts by blocks that overlap: every length from none to past
// the widest of those blocks, with and without a width and blanks in front, cut and padded.
TEST(Render, PlannedTextsOfEveryLengthWriteAsTheWalk) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t n = 0; n <= letters.size(); ++n) {
    const std::string text = letters.substr(0, n);
    expect_planned_as_walked<"(a)">(text);
    expect_planned_as_walked<"(3x,a,a)">(text, text);
    expect_planned_as_walked<"(a2,1x,a5)">(text, text);
    expect_planned_as_walked<"(2x,a16,a20)">(text, text);
  }
  expect_planned_as_walked<"(4x,a)">(std::string(300, 'w'));
}

// Texts without a width join the stretch of fields around them when every such text of the
// line is short enough, and stand on their own otherwise: lengths up to the longest a stretch
// takes and past it, one long text among short ones, and enough texts in one line that their
// room splits it into several stretches.
TEST(Render, OpenTextsInStretchesWriteAsTheWalk) {
  for (std::size_t n : {0, 1, 3, 4, 7, 8, 15, 16, 17, 100, 255, 256, 257, 300}) {
    const std::string text(n, 't');
    expect_planned_as_walked<"(a,i3,2x,a,f7.3,a)">(text, 5, text, 1.5, "x");
    expect_planned_as_walked<"(a,i3,a)">("ab", -7, text);
    expect_planned_as_walked<"(i4,3x,a/a,1x,i2)">(12, text, text, 3);
  }
  const std::string many(200, 'm');
  expect_planned_as_walked<"(8(a,f10.3))">(many, 1.0, "a", 2.0, many, 3.0, "", 4.0, many, 5.0, many,
                                           6.0, "bc", 7.0, many, 8.0);
}

// A line is taken from the buffer in stretches of steps of known size: lines that run past the
// end of the buffer, again and again, come out as the walk writes them, quoted texts and texts
// of any length between the stretches.
TEST(Render, PlannedLinesAcrossTheEndOfTheBuffer) {
  StringSink planned;
  std::string walked;
  static OutputBlock planned_block;  // the walk below collects in the shared one meanwhile
  {
    BufferedWriter out(planned, planned_block);
    for (int n = 0; n < 3000; ++n) {
      const std::string symbol(static_cast<std::size_t>(n % 4), 'C');
      const double x = n * 0.001 - 1.5;
      render(out, layout<"(a2,8x,3f20.14,i3,i4,2f7.3,2x,3f8.4)">, symbol, x, -x, 2 * x, 0, n,
             0.5 * x, 0.0);
      render(out, layout<"(2a,2x,3f10.5,i6,3a)">, "ck_f ", symbol, x, x, x, n, "  >>", symbol,
             "<<");
      walked += rendered("(a2,8x,3f20.14,i3,i4,2f7.3,2x,3f8.4)",
                         {Item(symbol), Item(x), Item(-x), Item(2 * x), Item(0), Item(n),
                          Item(0.5 * x), Item(0.0)});
      walked +=
          rendered("(2a,2x,3f10.5,i6,3a)", {Item("ck_f "), Item(symbol), Item(x), Item(x), Item(x),
                                            Item(n), Item("  >>"), Item(symbol), Item("<<")});
    }
  }
  ASSERT_GT(walked.size(), 3 * sizeof(OutputBlock));
  EXPECT_EQ(planned.text, walked);
}

TEST(Render, FreeFormLine) {
  StringSink sink;
  {
    BufferedWriter out(sink, output_block());
    write_free_form(out, "Error kdum reading atom_site_fract");
    write_free_form(out, "");
  }
  EXPECT_EQ(sink.text, " Error kdum reading atom_site_fract\n \n");
}

}  // namespace
}  // namespace lf

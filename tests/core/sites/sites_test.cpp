// The atom-site phases: the late cell block and the operation listing, the search for the
// fractional-coordinate loop, and the reading of its rows into the site table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/conversion/latticefiller.hpp"
#include "core/run/run_end.hpp"
#include "core/sites/late_cell.hpp"
#include "core/sites/loop_locator.hpp"
#include "core/sites/row_reader.hpp"
#include "support/text_helpers.hpp"

namespace lf {
namespace {

using namespace testing_text;

// Tests the atom-site phases of a conversion against the exact text they write, one phase at a
// time, and ends with one whole conversion. Phase holds a run record and some input. A test fills
// in the record, runs one step, then compares the written text, the way the run ended, the first
// line left unread and the record's fields. The row tests go through read_rows, which sets the
// record as the locator would leave it, and build their expected lines with ck_f. Most tests walk
// a table of cases under SCOPED_TRACE, so a failure names its case.
std::string lines(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& t : texts) joined += t + "\n";
  return joined;
}

// One phase run on its own: the run record (set up by the test before the phase runs),
// the input lines that follow, and what the phase wrote and how it ended the run, if it did.
class Phase {
 public:
  explicit Phase(std::string input) : input_(std::move(input)) {}

  RunRecord& record() { return *record_; }

  // Gives the step a source, reader and writer made afresh from input_, while the record carries
  // over between calls. A second call on the same Phase would therefore read the input from its
  // first line again, but with the state the first call left.
  template <class Step>
  void run(Step step) {
    MemorySource source(input_);
    LineReader reader(source, record_->input_block);
    StringSink sink;
    {
      // The writer lives in this inner block so that it is gone before sink.text is copied below.
      // No flush is called here, so copying inside the block could miss text that is still
      // buffered.
      BufferedWriter out(sink, record_->output_block);
      Conversion conversion{*record_, reader, out};
      // The end of a run arrives as an exception. Catching it while the writer still exists keeps
      // whatever the phase wrote before it stopped, so a test can check both the text and the
      // outcome.
      try {
        step(conversion);
      } catch (const RunEnd& end) {
        ended = end.outcome();
      }
      // One more read shows how far the phase got. next_line stays empty if the run ended or the
      // input is used up; an empty input line is different, since a line comes back filled with
      // blanks to 80 columns.
      LineBuffer next;
      if (!ended && reader.read(next)) next_line = std::string(next.view());
    }
    output = sink.text;
  }

  std::string output;
  // Empty when the step returned normally. Tests that expect a normal return check this as well as
  // the output.
  std::optional<RunOutcome> ended;
  std::string next_line;  // the first line the phase left unread

 private:
  std::string input_;
  // The record is held by pointer, so its address stays the same when a Phase is moved, and a
  // reference taken from record() remains good as long as the owning Phase lives.
  std::unique_ptr<RunRecord> record_ = std::make_unique<RunRecord>();
};

// ---------------------------------------------------------------------------------------------
// Late cell block and operation listing

TEST(LateCell, KnownCellIsNotSearchedForAndTheListingFollowsTheEcho) {
  // Both input lines carry cell tags, so a search started by mistake would consume them and change
  // next_line. The 1.5 in cell_vectors is a marker that would be lost if the cell were computed
  // again.
  Phase phase(lines({"_cell_length_a 9.0", "_cell_length_b 9.0"}));
  phase.record().line.assign("_atom_site_label");
  phase.record().cell_found = true;
  phase.record().cell_vectors[0][0] = 1.5;
  phase.run(late_cell_and_listing);
  EXPECT_EQ(phase.output,
            "ck_s" + pad("_atom_site_label", 80) + "\n" + "    0 symmetry operations\n");
  EXPECT_FALSE(phase.ended);
  EXPECT_EQ(phase.next_line, pad("_cell_length_a 9.0", 80));  // nothing was read
  EXPECT_EQ(phase.record().cell_vectors[0][0], 1.5);
}

TEST(LateCell, OperationsAreListedFourLinesEach) {
  Phase phase("");
  RunRecord& record = phase.record();
  record.cell_found = true;
  record.nops = 2;
  // The array counts from 0 and the listing from 1, so this is operation 2. The fourth number of
  // each row is the translation, and 2/3 is printed as 0.667. Operation 1 is not set here: the
  // expected identity is what the record holds without any help from the test.
  record.ops[1] = {{{-1, 0, 0, 0.5}, {0, 1, 0, -0.25}, {0, 0, -1, 2.0 / 3.0}}};
  phase.run(late_cell_and_listing);
  EXPECT_EQ(phase.output, "ck_s" + std::string(80, ' ') + "\n" +
                              lines({"    2 symmetry operations", "    1",
                                     "     1.000     0.000     0.000     0.000",
                                     "     0.000     1.000     0.000     0.000",
                                     "     0.000     0.000     1.000     0.000", "    2",
                                     "    -1.000     0.000     0.000     0.500",
                                     "     0.000     1.000     0.000    -0.250",
                                     "     0.000     0.000    -1.000     0.667"}));
}

// The six lines are taken by position from the first "_cell_length_a" line on; the "$abc" line
// shows what was read.
TEST(LateCell, BlockIsReadByPosition) {
  struct Case {
    const char* what;
    std::vector<std::string> input;  // the first line is in the buffer when the phase starts
    std::string abc;
  };
  // In the second case the three lines after the lengths are volume, Z and exptl, so 200, 4 and
  // 1.5 land where the angles belong; pad puts those values in column 18, clear of the short tags.
  // In the third case the tag fills columns 1 to 14 and the 5 stands in column 15, so reading from
  // column 16 finds ".43" and gives 0.43.
  const Case cases[] = {
      {"search from the line in the buffer",
       {"_cell_length_a 3.0", "_cell_length_b 4.0", "_cell_length_c 5.0", "_cell_angle_alpha 90",
        "_cell_angle_beta 100", "_cell_angle_gamma 120"},
       "$abc   3.00000   4.00000   5.00000  90.00000 100.00000 120.00000"},
      {"uncertainties blanked, angle lines before the lengths passed over",
       {"loop_", "_cell_angle_alpha 80", "_cell_angle_beta 81", "_cell_angle_gamma 82",
        "_cell_length_a 5.43(2)", "_cell_length_b 5.43(2)", "_cell_length_c 7.1(1)",
        pad("_cell_volume", 17) + "200", pad("_cell_Z", 17) + "4", pad("_exptl", 17) + "1.5(3)"},
       "$abc   5.43000   5.43000   7.10000 200.00000   4.00000   1.50000"},
      {"a value against its tag is read from column 16",
       {"_cell_length_a5.43", "_cell_length_b 1", "_cell_length_c 1", "_cell_angle_alpha 90",
        "_cell_angle_beta 90", "_cell_angle_gamma 90"},
       "$abc   0.43000   1.00000   1.00000  90.00000  90.00000  90.00000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first line goes into the record's buffer and the others into the input. Each case has
    // exactly six lines from "_cell_length_a" on, so finding the added "loop_" as next_line proves
    // that six were taken, no more and no fewer.
    std::vector<std::string> rest(c.input.begin() + 1, c.input.end());
    Phase phase(lines(rest) + "loop_\n");
    phase.record().line.assign(c.input[0]);
    phase.run(late_cell_and_listing);
    ASSERT_FALSE(phase.ended);
    EXPECT_NE(phase.output.find("\n" + c.abc + "\n    0 symmetry operations\n"), std::string::npos)
        << phase.output;
    EXPECT_TRUE(phase.record().cell_found);
    EXPECT_EQ(phase.next_line, pad("loop_", 80));
  }
}

TEST(LateCell, CheckLinesShowColumnsOneToFiftyAfterBlanking) {
  Phase phase(lines({"_cell_length_b 2", "_cell_length_c 2", "_cell_angle_alpha 90",
                     "_cell_angle_beta 93.25(7) deg", "_cell_angle_gamma 90"}));
  phase.record().line.assign("_cell_length_a 2.5(1)");
  phase.run(late_cell_and_listing);
  // The ck_s echo still shows "(1)", so it is written before the blanking. Blanking keeps the
  // columns in place: "(7)" becomes three blanks, which with the one already there leaves four in
  // front of "deg". Of the six cell lines, a and beta get a check line.
  EXPECT_EQ(phase.output, lines({"ck_s" + pad("_cell_length_a 2.5(1)", 80),
                                 "ck_cell_a>>" + pad("_cell_length_a 2.5", 50),
                                 "ck_Be>>" + pad("_cell_angle_beta 93.25    deg", 50),
                                 "$abc   2.50000   2.00000   2.00000  90.00000  93.25000  90.00000",
                                 "    0 symmetry operations"}));
  // The record keeps the length divided by kBohr, while the $abc line prints it in the units of
  // the input.
  EXPECT_DOUBLE_EQ(phase.record().cell_a, 2.5 / kBohr);
}

TEST(LateCell, UncertaintyBeyondColumnFiftyIsABadReal) {
  Phase phase("");
  // Padding the tag to 44 puts "5.4321" in columns 45 to 50 and the opening bracket in column 51,
  // one past the blanked range. The bracket stays attached to the number, which then cannot be
  // read.
  phase.record().line.assign(pad("_cell_length_a", 44) + "5.4321(3)");
  phase.run(late_cell_and_listing);
  ASSERT_TRUE(phase.ended);
  EXPECT_EQ(phase.ended->exit_status, 2);
  EXPECT_EQ(phase.ended->standard_error, "Bad real number in item 1 of list input\n");
}

// ---------------------------------------------------------------------------------------------
// Loop locator

TEST(LoopLocator, CountsTheLinesInFrontOfX) {
  struct Case {
    const char* what;
    std::vector<std::string> input;
    int kdum;
    std::vector<std::string> resets;  // columns 1-20 of each "loop_" line echoed
  };
  const std::string x = "_atom_site_fract_x";
  // Two searches are at work. The first stops at a line beginning with "_atom" and counts it as 1
  // without testing it for x; the second adds 1 for each line until x, and a "loop_" in column 1
  // sets the count back to 0. With the atom-type table the count goes 1, 2, 3 over the symbol, Si
  // and O, then 0, then 2 at x. A "loop_" before the first "_atom" line belongs to the first
  // search, so it causes no reset message.
  const Case cases[] = {
      {"label and type symbol", {"loop_", "_atom_site_label", "_atom_site_type_symbol", x}, 2, {}},
      {"an atom-type table first",
       {"_atom_type_symbol", "Si", "O", "loop_   # the sites", "_atom_site_label",
        "_atom_site_type_symbol", x},
       2,
       {"loop_   # the sites "}},
      {"single solution tags first",
       {"_atom_sites_solution_primary direct", "_atom_sites_solution_hydrogens geom", "", "loop_",
        "_atom_site_label", "_atom_site_type_symbol", x},
       2,
       {"loop_"}},
      {"x directly under loop_", {"_atom_type_symbol", "loop_", x}, 0, {"loop_"}},
      {"x as the first _atom line is not recognised",
       {x, "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_label", x},
       4,
       {}},
      {"blank and comment lines count",
       {"loop_", "_atom_site_label", "", "# type", "_atom_site_type_symbol", x},
       4,
       {}},
      {"an indented loop_ is a column", {"_atom_site_label", " loop_", x}, 2, {}},
      {"capitals are not the tag",
       {"_atom_site_label", "_ATOM_SITE_FRACT_X", "_atom_site_fract_x_other", x},
       3,
       {}},
      {"other text after the tag", {"_atom_site_label", x + "   # x"}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Phase phase(lines(c.input) + "Si1 0 0 0\n");
    phase.record().line.assign("_atom_site_fract_x");  // the entry line is never looked at
    // Set beforehand so that the check below proves the phase clears the flag, not merely that it
    // leaves it alone.
    phase.record().half_coordinate = true;
    phase.run(locate_atom_site_loop);
    ASSERT_FALSE(phase.ended);
    std::string expected;
    for (const std::string& r : c.resets) expected += "loop_ reset kdum " + pad(r, 20) + "\n";
    // The two-column field holds counts up to 99, which covers each case here. A wider count would
    // print as digits in C but as asterisks in the phase, and has its own test.
    char found[64];
    std::snprintf(found, sizeof found, "list of given fractional coordinates(kdum=%2d ):\n",
                  c.kdum);
    EXPECT_EQ(phase.output, expected + found);
    EXPECT_EQ(phase.record().kdum, c.kdum);
    EXPECT_FALSE(phase.record().half_coordinate);
    EXPECT_EQ(phase.next_line, pad("Si1 0 0 0", 80));
  }
}

TEST(LoopLocator, CountAboveNinetyNineIsWrittenAsAsterisks) {
  std::vector<std::string> input = {"_atom_site_label"};
  // The label line and these 99 tags make 100 lines in front of x, the first count too wide for
  // two columns.
  for (int i = 0; i < 99; ++i) input.push_back("_atom_site_extra_" + std::to_string(i));
  input.push_back("_atom_site_fract_x");
  Phase phase(lines(input));
  phase.run(locate_atom_site_loop);
  EXPECT_EQ(phase.record().kdum, 100);
  EXPECT_EQ(phase.output, "list of given fractional coordinates(kdum=** ):\n");
}

TEST(LoopLocator, TraceShowsEveryLineOfTheFirstSearch) {
  // The empty line gives status -1 and shows "_cell_volume" again, because a read that finds no
  // item leaves the word as it was. The quoted text is one item, shown without its apostrophes.
  // The trace stops at the first "_atom" line: the "loop_" after it belongs to the second search
  // and brings only the reset message.
  Phase phase(lines({"_cell_volume 12", "", "  'quoted word' 5", "_atom_site_label", "loop_",
                     "_atom_site_fract_x"}));
  phase.record().trace = true;
  phase.record().word.assign("_before");
  phase.run(locate_atom_site_loop);
  EXPECT_EQ(phase.output, lines({"ck_i55  0>>" + pad("_cell_volume", 80) + "<<",
                                 "ck_i55 -1>>" + pad("_cell_volume", 80) + "<<",
                                 "ck_i55  0>>" + pad("quoted word", 80) + "<<",
                                 "ck_i55  0>>" + pad("_atom_site_label", 80) + "<<",
                                 "loop_ reset kdum loop_               ",
                                 "list of given fractional coordinates(kdum= 0 ):"}));
}

TEST(LoopLocator, EndOfFileInEitherSearchEndsTheRun) {
  // The first input has no "_atom" line, so the first search runs out. The second gets past
  // "_atom_site_label" but has no x tag, so the second search does.
  for (const char* input : {"_cell_volume 12\nloop_\n", "loop_\n_atom_site_label\n_atom_x\n"}) {
    SCOPED_TRACE(input);
    Phase phase(input);
    phase.run(locate_atom_site_loop);
    ASSERT_TRUE(phase.ended);
    EXPECT_EQ(phase.ended->exit_status, 2);
    EXPECT_EQ(phase.ended->standard_error, "End of file\n");
  }
}

// ---------------------------------------------------------------------------------------------
// Row reader

// Reads rows after the locator with the given `kdum`.
Phase read_rows(const std::vector<std::string>& rows, int kdum, bool end_with_blank = true) {
  // Each row already ends in a newline, so the extra one makes an empty line, which ends the list
  // with kEndBlank. With end_with_blank false the reader meets the end of the file instead, unless
  // a row has stopped it earlier.
  Phase phase(lines(rows) + (end_with_blank ? "\n" : ""));
  phase.record().line.assign("_atom_site_fract_x");
  phase.record().kdum = kdum;
  phase.run([](Conversion& run) { read_atom_rows(run, RowEntry::kAfterLocator); });
  return phase;
}

// Builds the line echoed for one stored site. The symbol must come as two columns, blank included,
// and xyz as three ready-made fields of ten columns, so callers spell out the rounding they
// expect. n counts from 1.
std::string ck_f(const std::string& symbol, const std::string& xyz, int n,
                 const std::string& occupancy) {
  char number[8];
  std::snprintf(number, sizeof number, "%6d", n);
  return "ck_f " + symbol + "  " + xyz + number + "  >>" + pad(occupancy, 8) + "<<";
}

// Two other endings have nearly the same words: "Assuming End of file after coord list" at the end
// of the file, and "assuming end of fractional coord list" with the number of sites after a row
// that cannot be read. The capitals matter in the comparison.
const std::string kEndBlank = "assuming End of fractional coord list";

TEST(RowReader, SymbolsComeFromTheLabel) {
  struct Case {
    const char* row;
    const char* stored;
  };
  // The first letter is raised and the second lowered, so "CA1" becomes calcium and not a carbon.
  // A digit, bracket or blank in second place becomes a blank, but an apostrophe stays. Inside
  // quotes a doubled quote stands for one: 'C''1' reads as C'1 and is stored as "C'", and four
  // double quotes read as a single one.
  const Case cases[] = {
      {"O1", "O "},     {"Fe1", "Fe"},   {"CL1", "Cl"},       {"cl1", "Cl"}, {"CA1", "Ca"},
      {"C12", "C "},    {"H(1)", "H "},  {"Fe2+", "Fe"},      {"h1", "H "},  {"Ow1", "Ow"},
      {"D1", "D "},     {"Xx", "Xx"},    {"'Fe 2'", "Fe"},    {"QA", "Qa"},  {"N", "N "},
      {"'C''1'", "C'"}, {"\t'O'", "O "}, {"\"\"\"\"", "\" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Phase phase = read_rows({std::string(c.row) + " 0.1 0.2 0.3"}, 1);
    ASSERT_EQ(phase.record().nsites, 1);
    EXPECT_EQ(std::string(phase.record().site_symbol[0].view()), c.stored);
    EXPECT_EQ(phase.output,
              lines({ck_f(c.stored, "   0.10000   0.20000   0.30000", 1, ""), kEndBlank}));
  }
}

// The items in front of x are skipped by count; the occupancy is the second item after z and
// only a value below 0.9 in single precision is partial. A null or slash occupancy keeps the value
// the row before read (`before`: that row's occupancy), or zero on the first row.
TEST(RowReader, CoordinatesAndOccupancy) {
  struct Case {
    int kdum;
    std::string row;
    std::string occupancy_text;
    bool partial;
    std::string before = "";
  };
  // The text is cut to eight characters before it is read as a number. 0.89999998 equals 0.9 in
  // single precision and would count as full, but cut to 0.899999 it is partial. ".8999999" fits
  // uncut and is still below. With "Uani" as the second item after z there is no number to
  // compare, and the 0.5 behind it is not considered.
  const Case cases[] = {
      {1, "Si1 0.1 0.2 0.3 0.01 0.5", "0.5", true},
      {1, "Si1 0.1 0.2 0.3 0.01 0.9", "0.9", false},
      {1, "Si1 0.1 0.2 0.3 0.01 1.0", "1.0", false},
      {1, "Si1 0.1 0.2 0.3 0.01 0.8999999", "0.899999", true},
      {1, "Si1 0.1 0.2 0.3 0.01 0.89999998", "0.899999", true},  // cut to eight characters
      {1, "Si1 0.1 0.2 0.3 0.01 .8999999", ".8999999", true},
      {1, "Si1 0.1 0.2 0.3 0.01 0.90", "0.90", false},
      {2, "Si1 Si 0.1 0.2 0.3 0.01 Uani 0.5", "Uani", false},
      {2, "Si1 Si 0.1 0.2 0.3", "", false},
      {2, "Si1 Si 0.1 0.2 0.3 0.01", "", false},
      {3, "Si1 Si 4e 0.1 0.2 0.3 0.01 0.25 extra", "0.25", true},
      {4, "Si1,Si,4,e,0.1,0.2,0.3,0.01,0.25", "0.25", true},
      {2, "Si1 Si 0.1 0.2 0.3 0.01 ?", "?", false},
      {2, "Si1 Si 0.1(1) 0.2(12) 0.3(3) 0.01(1) 0.3(1)", "0.3", true},
      {1, "Si1 0.1 0.2 0.3 0.01 ','", ",", true},
      {1, "Si1 0.1 0.2 0.3 0.01 ','", ",", false, "1.0"},
      {1, "Si1 0.1 0.2 0.3 0.01 \"/\"", "/", false, "0.95"},
      {1, "Si1 0.1 0.2 0.3 0.01 ','", ",", true, "0.5"},
      {1, "Si1 0.1 0.2 0.3 0.01 \"/\"", "/", true, "0.5"},
  };
  const std::string xyz = "   0.10000   0.20000   0.30000";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row + " after " + c.before);
    std::vector<std::string> rows, expected;
    // The row before shares its coordinates with the row under test, so the two expected lines
    // differ just in number and occupancy text.
    if (!c.before.empty()) {
      rows.push_back("Si0 0.1 0.2 0.3 0.01 " + c.before);
      expected.push_back(ck_f("Si", xyz, 1, c.before));
    }
    rows.push_back(c.row);
    expected.push_back(ck_f("Si", xyz, static_cast<int>(rows.size()), c.occupancy_text));
    expected.push_back(kEndBlank);
    Phase phase = read_rows(rows, c.kdum);
    EXPECT_EQ(phase.output, lines(expected));
    EXPECT_EQ(phase.record().partial_occupancy, c.partial);
    EXPECT_EQ(phase.record().coor[rows.size() - 1][2], 0.3);
  }
}

// Whatever a row leaves without a value keeps what the row before it gave.
TEST(RowReader, ValuesLeftEmptyKeepThePreviousRows) {
  // The slash in the second row ends its reading, so the occupancy stays 0.5. In the third, the
  // leading comma is an empty label and keeps the symbol, and the two commas after 0.0 enclose an
  // empty occupancy, which is again 0.5.
  Phase phase =
      read_rows({"Si1 0.1 0.2 0.3 0.01 0.5", "Si2 0.4 0.2 0.3 /", ", 0.6 0.2 0.3 0.0,,"}, 1);
  EXPECT_EQ(phase.output,
            lines({ck_f("Si", "   0.10000   0.20000   0.30000", 1, "0.5"),
                   ck_f("Si", "   0.40000   0.20000   0.30000", 2, "0.5"),
                   ck_f("Si", "   0.60000   0.20000   0.30000", 3, "0.5"), kEndBlank}));
  EXPECT_EQ(std::string(phase.record().site_symbol[2].view()), "Si");
}

TEST(RowReader, ParenthesesAreBlankedInColumnsElevenToSixty) {
  // In range: read without the uncertainty.
  Phase inside = read_rows({"Al1 Al  0.1(2) 0.2(3) " + pad("0.3", 37) + "(4)"}, 2);
  EXPECT_EQ(inside.record().nsites, 1);
  EXPECT_EQ(inside.record().coor[0][0], 0.1);
  // A bracket in column 10 or from column 61 on stays, and the row is not a row.
  for (std::string row :
       {std::string("Al1 Al .1(2) 0.2 0.3"), pad("Al1 Al 0.1 0.2", 57) + "0.3(4)"}) {
    SCOPED_TRACE(row);
    Phase phase = read_rows({"Al0 Al 0 0 0", row, "Al2 Al 0.5 0.5 0.5"}, 2);
    LineBuffer shown(row);
    EXPECT_EQ(phase.output, lines({ck_f("Al", "   0.00000   0.00000   0.00000", 1, ""),
                                   "ck_L>>" + std::string(shown.columns(1, 40)) + "<<",
                                   "assuming end of fractional coord list    1"}));
    EXPECT_EQ(phase.record().nsites, 1);
    EXPECT_EQ(phase.next_line, pad("Al2 Al 0.5 0.5 0.5", 80));
  }
}

TEST(RowReader, CoordinatesNearThirdsAreSnapped) {
  const double third = 1.0 / 3.0;
  struct Case {
    const char* text;
    double stored;
  };
  const double big = 715827882.66665;
  // The distance is measured on three times the value, and the cases enclose the tolerance.
  // 0.00003 gives 0.00009 and snaps to 0; 0.00005 gives 0.00015 and stays. The nearest third is
  // formed through a 32-bit integer, so a value whose triple rounds outside that range is kept as
  // it is.
  const Case cases[] = {
      {"0.33333", third},
      {"0.6667", 2.0 / 3.0},
      {"-0.33333", -third},
      {"1.33333", 4.0 / 3.0},
      {"0.00003", 0.0},
      {"-0.00003", 0.0},  // the integer 0 divided by 3: a positive zero
      {"0.00005", 0.00005},
      {"0.333", 0.333},
      {"0.5", 0.5},
      {"0.66663", 2.0 / 3.0},                     // 3v is 1.1e-4 from 2
      {"0.66662", 0.66662},                       // 1.4e-4
      {"-715827882.66665", -2147483648.0 / 3.0},  // 3v rounds to the least 32-bit integer
      {"715827882.66665", big},                   // 3v rounds to one beyond the largest
      {"1e300", 1e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Phase phase = read_rows({std::string("C1 ") + c.text + " 0 0"}, 1);
    ASSERT_EQ(phase.record().nsites, 1);
    EXPECT_EQ(phase.record().coor[0][0], c.stored);
    // Positive and negative zero compare equal, so the line above would accept a negative zero for
    // -0.00003. This one compares the signs.
    EXPECT_FALSE(std::signbit(phase.record().coor[0][0]) != std::signbit(c.stored));
  }
  Phase not_finite = read_rows({"C1 NaN Inf -Inf"}, 1);
  ASSERT_EQ(not_finite.record().nsites, 1);
  EXPECT_TRUE(std::isnan(not_finite.record().coor[0][0]));
  EXPECT_EQ(not_finite.record().coor[0][1], std::numeric_limits<double>::infinity());
  EXPECT_EQ(not_finite.record().coor[0][2], -std::numeric_limits<double>::infinity());
  EXPECT_EQ(not_finite.output,
            lines({ck_f("C ", "       NaN +Infinity -Infinity", 1, ""), kEndBlank}));
  // The snapped value is what the line shows.
  Phase line = read_rows({"C1 0.33333 -0.00003 0.66667"}, 1);
  EXPECT_EQ(line.output, lines({ck_f("C ", "   0.33333   0.00000   0.66667", 1, ""), kEndBlank}));
}

TEST(RowReader, HalfCoordinateFlag) {
  struct Case {
    const char* row;
    bool half;
  };
  // The flag needs a coordinate of exactly 0.5 or -0.5, in any of the three places; 1.5 does not
  // count although it is the same position one cell further. Snapping leaves 0.5 alone, since its
  // triple, 1.5, is far from a whole number.
  const Case cases[] = {
      {"C1 0.5 0.1 0.1", true},      {"C1 0.1 0.1 -0.5", true}, {"C1 0.50001 0.1 0.1", false},
      {"C1 0.49999 0.1 0.1", false}, {"C1 1.5 0.1 0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(read_rows({c.row}, 1).record().half_coordinate, c.half);
  }
}

// The list ends at end of file, at a line without a first item, at a line beginning with l, _
// or #, and at a row whose coordinates cannot be read; tag lines are passed over.
TEST(RowReader, FourWaysTheListEnds) {
  const std::string site_1 = ck_f("Na", "   0.00000   0.00000   0.00000", 1, "");
  const std::string site_2 = ck_f("Cl", "   0.50000   0.50000   0.50000", 2, "");
  // The y and z tags come first because the locator stops at x and leaves them unread. The
  // indented tag between the two sites shows that a tag line is passed over in the middle of the
  // list too.
  const std::vector<std::string> rows = {"_atom_site_fract_y", "_atom_site_fract_z", "Na1 0 0 0",
                                         "  _atom_site_extra", "Cl1 0.5 0.5 0.5"};
  struct Case {
    std::string after;
    bool blank_follows;
    std::vector<std::string> ending;
    int nsites;
  };
  // An empty list of endings means the reader stops without a message. "label_like 0 0 0" would be
  // a good row, but its first letter ends the list. "_atom_type_symbol" begins with "_atom", so it
  // is passed over and the end of the file follows, while "_geom_bond_atom_site_label_1" stops the
  // reader although it contains the site tag.
  const Case cases[] = {
      {"", false, {"Assuming End of file after coord list"}, 2},
      {"", true, {kEndBlank}, 2},
      {"loop_", false, {}, 2},
      {"label_like 0 0 0", false, {}, 2},
      {"_geom_bond_atom_site_label_1", false, {}, 2},
      {"_atom_type_symbol", false, {"Assuming End of file after coord list"}, 2},  // a tag line
      {"#comment", false, {}, 2},
      {"K1 0.5 ? 0.5",
       false,
       {"ck_L>>" + pad("K1 0.5 ? 0.5", 40) + "<<", "assuming end of fractional coord list    2"},
       2},
      {"K1 0.5 0.5",
       false,
       {"ck_L>>" + pad("K1 0.5 0.5", 40) + "<<", "assuming end of fractional coord list    2"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    std::vector<std::string> input = rows;
    if (!c.after.empty()) input.push_back(c.after);
    Phase phase = read_rows(input, 1, c.blank_follows);
    std::vector<std::string> expected = {site_1, site_2};
    expected.insert(expected.end(), c.ending.begin(), c.ending.end());
    EXPECT_EQ(phase.output, lines(expected));
    EXPECT_EQ(phase.record().nsites, c.nsites);
    EXPECT_FALSE(phase.ended);
  }
}

TEST(RowReader, IndentedRowsAreRead) {
  Phase phase = read_rows({"   Mg1 0.25 0.25 0.25"}, 1);
  EXPECT_EQ(phase.output, lines({ck_f("Mg", "   0.25000   0.25000   0.25000", 1, ""), kEndBlank}));
}

// A column count the rows cannot be read with: a message for every row, nothing stored.
TEST(RowReader, KdumOutsideOneToFour) {
  // The rows have five items in front of x, so they would suit a kdum of 5 if that were supported.
  // The reader does not stop at the first message: it goes on through the rows until the empty
  // line.
  for (int kdum : {0, 5, -1, 100}) {
    SCOPED_TRACE(kdum);
    Phase phase = read_rows({"Na1 Na a b c 0.1 0.2 0.3", "Cl1 Cl a b c 0.5 0.5 0.5"}, kdum);
    EXPECT_EQ(phase.output, lines({" Error kdum reading atom_site_fract",
                                   " Error kdum reading atom_site_fract", kEndBlank}));
    EXPECT_EQ(phase.record().nsites, 0);
  }
}

// Entry B: the line in the buffer is the first row, with four items in front of x.
TEST(RowReader, EntryFromARejectedOperationLine) {
  struct Case {
    std::string first_row;
    std::vector<std::string> output;
    int nsites;
  };
  // In the second case the four skipped items are Ca1, Ca, 0.5 and 0, which leaves 0.25 as x and
  // nothing for y, so the list ends with no site stored. In the third the buffered line is a tag
  // and is passed over, so Ti becomes site 1. In the last the "#" ends the list before the Ti row
  // is read.
  const Case cases[] = {
      {"Ca1 Ca 4 a 0.5 0 0.25 0.01 0.6",
       {ck_f("Ca", "   0.50000   0.00000   0.25000", 1, "0.6"),
        ck_f("Ti", "   0.00000   0.00000   0.00000", 2, ""), kEndBlank},
       2},
      {"Ca1 Ca 0.5 0 0.25",
       {"ck_L>>" + pad("Ca1 Ca 0.5 0 0.25", 40) + "<<",
        "assuming end of fractional coord list    0"},
       0},
      {"   _atom_site_label", {ck_f("Ti", "   0.00000   0.00000   0.00000", 1, ""), kEndBlank}, 1},
      {"#end", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_row);
    Phase phase(lines({"Ti1 Ti 4 b 0 0 0"}) + "\n");
    RunRecord& record = phase.record();
    record.line.assign(c.first_row);
    record.kdum = 4;
    phase.run([](Conversion& run) { read_atom_rows(run, RowEntry::kFromRejectedOp); });
    EXPECT_EQ(phase.output, lines(c.output));
    EXPECT_EQ(record.nsites, c.nsites);
    // Both flags can come from the Ca row alone, through its occupancy 0.6 and its x of 0.5; the
    // Ti row has zeros and no occupancy. The first case is the one that stores two sites, so
    // nsites stands in for it here and in the next check.
    EXPECT_EQ(record.partial_occupancy, c.nsites == 2);
    EXPECT_EQ(record.half_coordinate, c.nsites == 2);
  }
}

// ---------------------------------------------------------------------------------------------
// Whole runs at the capacity of the site table

std::string site_file(int rows) {
  std::string text =
      "data_many\n_cell_length_a 100\n_cell_length_b 100\n_cell_length_c 100\n"
      "_symmetry_equiv_pos_as_xyz\n'x, y, z'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\n";
  // x takes 25 steps of 0.04, y 20 steps of 0.05, and z rises by 0.05 every 500 rows, so the rows
  // have different coordinates. Row 9999 has steps 24, 19 and 19, giving 0.96, 0.95 and 0.95.
  for (int n = 1; n <= rows; ++n) {
    char row[64];
    std::snprintf(row, sizeof row, "C%d %.2f %.2f %.2f\n", n, (n % 25) * 0.04, (n / 25 % 20) * 0.05,
                  (n / 500) * 0.05);
    text += row;
  }
  return text;
}

TEST(SiteCapacity, RowTenThousandAndOneStopsTheRun) {
  // One row more than the table holds. The run stops with a message on standard error but exit
  // status 0, unlike the bad number and the early end of file above, which give 2. The extra row
  // is not echoed.
  StringSink out;
  RunOutcome outcome = convert_bytes(site_file(10001), false, out);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.standard_error, "STOP too many atoms\n");
  // Row 10000 is C10000 at (0.00, 0.00, 1.00); nothing follows its line.
  EXPECT_EQ(last_lines(out.text, 2),
            (std::vector<std::string>{ck_f("C ", "   0.96000   0.95000   0.95000", 9999, ""),
                                      ck_f("C ", "   0.00000   0.00000   1.00000", 10000, "")}));
}

}  // namespace
}  // namespace lf

// The header scan: title lines, the two cell-parameter groups, the check lines, the opener and
// the ways the scan ends the run.
#include "core/header/header_scanner.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/run/run_end.hpp"
#include "support/phase_runner.hpp"
#include "support/text_helpers.hpp"

namespace lf {
namespace {

using namespace testing_text;

// Gives the expected title line; `width` is the size of the field after "$title ", so the caller
// chooses it to match the kind of input line being shown.
std::string title(const std::string& text, std::size_t width) {
  return "$title " + pad(text, width) + "\n";
}

// The trace line of one pass: status in three columns, then the 80-character word.
std::string ck_i10(const std::string& status, const std::string& word) {
  return "ck_i10" + status + ">>" + pad(word, 80) + "<<\n";
}

// The columns passed are those left after the bracketed uncertainty is cut off, so
// "_cell_angle_beta 95.5(3)" is expected as "_cell_angle_beta 95.5" padded to 50. Unlike a pass
// line, this one has no closing "<<".
std::string check(const std::string& tag, const std::string& columns_1_to_50) {
  return tag + pad(columns_1_to_50, 50) + "\n";
}

struct ScanResult {
  std::string output;
  std::optional<RunOutcome> ended;  // set when the scan ended the run
  // Held by pointer, so moving the result leaves the record at the same address.
  std::unique_ptr<RunRecord> record = std::make_unique<RunRecord>();
  std::string next_line;  // the line after the one the scan stopped at
};

// Runs the scan alone on `input` with a fresh record, then collects what it wrote, how it ended
// and where it left the input. The trace flag must be set before the phase starts.
ScanResult scan(const std::string& input, bool trace) {
  ScanResult result;
  result.record->trace = trace;
  auto ran = testing_phase::run_phase(*result.record, input, [&](Conversion& run) {
    scan_header(run);
    // Reading once more from the same input shows how far the scan consumed it. With nothing left
    // to read, `next_line` stays empty.
    LineBuffer next;
    if (run.input.read(next)) result.next_line = std::string(next.view());
  });
  result.ended = ran.ended;
  result.output = ran.output;
  return result;
}

TEST(HeaderScan, TitleLinesHaveTheirFixedWidths) {
  // The author tag takes the line after it whatever that holds: "data_Y" is shown whole, and the
  // second author tag shows "_publ_author_address" as its text. "primaryX", the indented " data_X"
  // and the cell setting give no title line.
  const std::string input =
      "data_ABCDEF\n"
      "primary Wyckoff\n"
      "primary\n"
      "primaryX\n"
      " data_X\n"
      "_publ_author_name\n"
      "data_Y\n"
      "_publ_author_name\n"
      "_publ_author_address\n"
      "_symmetry_space_group_name_H-M 'P 1'\n"
      "_symmetry_space_group_name_Hall '-P 1'\n"
      "_symmetry_Int_Tables_number 2\n"
      "_symmetry_int_tables_number 2\n"
      "_symmetry_cell_setting triclinic\n"
      "_cell_angle_beta 90\n"
      "_symmetry_equiv_pos_as_xyz\n"
      "'x, y, z'\n";
  ScanResult r = scan(input, false);
  ASSERT_FALSE(r.ended);
  // Each width is 80 less the prefix dropped: 80 - 5 for "data_", 80 - 8 for "primary " and 80 -
  // 10 for "_symmetry_". An author line loses nothing and keeps all 80.
  EXPECT_EQ(r.output, title("ABCDEF", 75) + title("Wyckoff", 72) + title("", 72) +
                          title("data_Y", 80) + title("_publ_author_address", 80) +
                          title("space_group_name_H-M 'P 1'", 70) +
                          title("space_group_name_Hall '-P 1'", 70) +
                          title("Int_Tables_number 2", 70) + title("int_tables_number 2", 70));
  EXPECT_EQ(r.output.find('\n'), 82u);  // "$title " and columns 6-80 of the "data_" line
  // The scan stops right after the opener, with the opener as the word.
  EXPECT_EQ(r.next_line, pad("'x, y, z'", 80));
  EXPECT_TRUE(r.record->word.equals_padded("_symmetry_equiv_pos_as_xyz"));
  EXPECT_FALSE(r.record->lengths_found);
  // A beta line on its own does not start the angle group, so it is neither shown nor counted.
  EXPECT_FALSE(r.record->angles_found);
}

TEST(HeaderScan, CellGroupsReadBareNumbersAndShowOnlyTheBetaLine) {
  const std::string input =
      "_cell_length_a 5.43(2)\n"
      "_cell_length_b 5.43(2)\n"
      "_cell_length_c 7.1(1)\n"
      "_cell_angle_alpha 90\n"
      "_cell_angle_beta 95.5(3)\n"
      "_cell_angle_gamma 120.00(1)\n"
      "_symmetry_equiv_pos_as_xyz\n";
  ScanResult r = scan(input, false);
  ASSERT_FALSE(r.ended);
  EXPECT_EQ(r.output, check("ck_Beta >>", "_cell_angle_beta 95.5"));
  const RunRecord& record = *r.record;
  EXPECT_TRUE(record.lengths_found);
  EXPECT_TRUE(record.angles_found);
  // Finding both groups does not set this flag; the scan leaves it false.
  EXPECT_FALSE(record.cell_found);
  // These comparisons have no tolerance: the value read must be the very double that the literal
  // gives.
  EXPECT_EQ(record.cell_a, 5.43);
  EXPECT_EQ(record.cell_b, 5.43);
  EXPECT_EQ(record.cell_c, 7.1);
  EXPECT_EQ(record.alpha, 90.0);
  EXPECT_EQ(record.beta, 95.5);
  EXPECT_EQ(record.gamma, 120.0);
}

TEST(HeaderScan, TraceModeShowsEveryPassAndEveryGroupLine) {
  // The second and third lines of a group are read within the pass of its first line and get no
  // pass line of their own. Ten input lines less four such lines leave the six "ck_i10" lines
  // expected below.
  const std::string input =
      "\n"
      "data_X\n"
      "\n"
      "_cell_length_a 5.43(2)\n"
      "_cell_length_b 5.43(2)\n"
      "_cell_length_c 7.1(1) (note)\n"
      "_cell_angle_alpha 90\n"
      "_cell_angle_beta 95.5(3)\n"
      "_cell_angle_gamma 120.00(1)\n"
      "   _symmetry_equiv_pos_as_xyz\n";
  ScanResult r = scan(input, true);
  ASSERT_FALSE(r.ended);
  EXPECT_EQ(r.output,
            ck_i10(" -1", "error reading") +  // an empty first line leaves the word
                ck_i10("  0", "data_X") + title("X", 75) +
                ck_i10(" -1", "data_X") +  // a blank line keeps the previous word
                ck_i10("  0", "_cell_length_a") + check("ck_cell_A>>", "_cell_length_a 5.43") +
                check("ck_cell_B>>", "_cell_length_b 5.43") +
                check("ck_cell_C>>", "_cell_length_c 7.1") + ck_i10("  0", "_cell_angle_alpha") +
                check("ck_Alpha>>", "_cell_angle_alpha 90") +
                check("ck_Beta >>", "_cell_angle_beta 95.5") +
                check("ck_Gamma>>", "_cell_angle_gamma 120.00") +
                ck_i10("  0", "_symmetry_equiv_pos_as_xyz"));
  EXPECT_EQ(r.record->cell_c, 7.1);
}

TEST(HeaderScan, GroupLinesAreTakenByPositionAndLaterGroupsOverwrite) {
  // Once "_cell_length_a" is met, the next two lines supply b and c whatever their tags, even a
  // line with no tag. The first group thus reads 1, 2, 3 and the second replaces them with 4, 5,
  // 6; the first is seen only in that the run does not fail on it.
  const std::string input =
      "_cell_length_a 1\n"
      "_foo           2\n"
      "               3\n"
      "_cell_length_a 4\n"
      "_cell_length_b 5\n"
      "_cell_length_c 6 (2)\n"
      "_cell_angle_alpha 80\n"
      "_cell_angle_alpha 81\n"
      "_cell_angle_alpha 82\n"
      "_space_group_symop_operation_xyz\n";
  ScanResult r = scan(input, false);
  ASSERT_FALSE(r.ended);
  // The line shown as beta is the second of its group, here one tagged alpha with the value 81.
  EXPECT_EQ(r.output, check("ck_Beta >>", "_cell_angle_alpha 81"));
  EXPECT_EQ(r.record->cell_a, 4.0);
  EXPECT_EQ(r.record->cell_b, 5.0);
  EXPECT_EQ(r.record->cell_c, 6.0);
  EXPECT_EQ(r.record->alpha, 80.0);
  EXPECT_EQ(r.record->beta, 81.0);
  EXPECT_EQ(r.record->gamma, 82.0);
}

TEST(HeaderScan, OnlyTheWholeOpenerItemEndsTheScan) {
  struct Case {
    const char* line;
    bool opens;
  };
  // The opener is compared as a whole first item, with case counting. Leading blanks or tabs,
  // quotes around it, and a blank or comma after it do not alter the item; an extra or missing
  // character does.
  const Case cases[] = {
      {"_symmetry_equiv_pos_as_xyz", true},    {"   _symmetry_equiv_pos_as_xyz", true},
      {"'_symmetry_equiv_pos_as_xyz'", true},  {"_symmetry_equiv_pos_as_xyz 'x, y, z'", true},
      {"_symmetry_equiv_pos_as_xyz,x", true},  {"\t_space_group_symop_operation_xyz", true},
      {"_symmetry_equiv_pos_as_xyz_x", false}, {"_symmetry_equiv_pos_as_xy", false},
      {"_symmetry_equiv_pos_site_id", false},  {"_space_group_symop_id", false},
      {"_Symmetry_equiv_pos_as_xyz", false},   {"x_symmetry_equiv_pos_as_xyz", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The case is the whole input, so a line that is not an opener takes the scan to the end of
    // the file with no lengths found, and the run ends.
    ScanResult r = scan(std::string(c.line) + "\n", false);
    EXPECT_EQ(!r.ended, c.opens);
    // The check above does not stop the test when it fails, so `ended` is tested again before it
    // is dereferenced.
    if (!c.opens && r.ended) {
      EXPECT_EQ(r.ended->standard_error, "STOP no ABC\n");
    }
  }
}

TEST(HeaderScan, EndingsBeforeTheOpener) {
  // Shown when the file ends after the lengths were found. Without lengths the shorter message
  // below applies, even if the angles were read.
  const std::string three_lines =
      "Error: file ended while expecting\n"
      "_symmetry_equiv_pos_as_xyz  or\n"
      "_space_group_symop_operation_xyz\n";
  const std::string no_abc = "Error reading file: no ABC found\n";
  const std::string lengths = "_cell_length_a 1\n_cell_length_b 2\n_cell_length_c 3\n";
  const std::string angles = "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
  struct Case {
    const char* name;
    std::string input;
    std::string output;
    int status;
    std::string error;
  };
  // Both messages about missing items end with status 0, while failed reads end with status 2. In
  // the column 50 case, 14 tag characters and 32 blanks put "5.431" in columns 47 to 51 and the
  // bracket in 52; it is not cut off there, and the read fails. In the last case the beta line is
  // already written when reading its value fails, so it is part of the output.
  const Case cases[] = {
      {"empty file", "", no_abc, 0, "STOP no ABC\n"},
      {"title only", "data_X\n", title("X", 75) + no_abc, 0, "STOP no ABC\n"},
      {"angles without lengths", angles, check("ck_Beta >>", "_cell_angle_beta 90") + no_abc, 0,
       "STOP no ABC\n"},
      {"lengths without opener", lengths, three_lines, 0, "STOP symmetry op xyz\n"},
      {"lengths and angles without opener", angles + lengths,
       check("ck_Beta >>", "_cell_angle_beta 90") + three_lines, 0, "STOP symmetry op xyz\n"},
      {"end of file inside the length group", "_cell_length_a 1\n_cell_length_b 2\n", "", 2,
       "End of file\n"},
      {"end of file after the author tag", "_publ_author_name\n", "", 2, "End of file\n"},
      {"question mark", "_cell_length_a ?\n", "", 2, "Bad real number in item 1 of list input\n"},
      {"uncertainty beyond column 50", "_cell_length_a" + std::string(32, ' ') + "5.431(2)\n", "",
       2, "Bad real number in item 1 of list input\n"},
      {"empty value columns in the angle group", "_cell_angle_alpha 90\n_cell_angle_beta\n",
       check("ck_Beta >>", "_cell_angle_beta"), 2, "End of file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanResult r = scan(c.input, false);
    // Must be fatal, since the lines below dereference `ended`.
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.ended->exit_status, c.status);
    EXPECT_EQ(r.ended->standard_error, c.error);
  }
}

}  // namespace
}  // namespace lf

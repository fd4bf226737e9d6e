// The fix decides from the file's own conversion and check: a file that converts right is left
// as it is; one that does not is converted from its normalized text when that text converts
// right, and is otherwise not fixable, with the normalizer's reason.
#include "pipeline/fix/conversion_fix.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"
#include "normalize/normalize.hpp"
#include "support/case_file.hpp"

namespace {

using lf::fix::FixVerdict;

// A cubic cell with the identity and the given site rows (label x y z).
std::string cubic_file(const std::string& rows) {
  return "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
         "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n" +
         rows;
}

// The file converted and checked as a caller does it, then the fix decided.
lf::fix::Fix decide(const std::string& bytes, std::string_view header = {}) {
  lf::RunRecord record;
  lf::check::CheckWorkspace space;
  lf::NullSink discarded;
  const lf::RunOutcome run = lf::convert_bytes(bytes, false, discarded, record);
  lf::check::FileCheck check;
  lf::check::check_converted(bytes, record, run, space, check);
  return lf::fix::decide_fix(bytes, check, run, record, space, header);
}

std::string normalized_text(const std::string& bytes, const std::optional<std::string>& block) {
  const lf::normalize::BlockResult result = lf::normalize::normalize_bytes(bytes, block);
  const auto* normalized = std::get_if<lf::normalize::Normalized>(&result);
  EXPECT_NE(normalized, nullptr);
  return normalized != nullptr ? normalized->text : std::string();
}

struct Case {
  const char* name;
  std::string bytes;
  FixVerdict verdict;
  std::string summary;
  bool agrees;  // what stands agrees with the full reading in every respect
};

class FixCases : public testing::TestWithParam<Case> {};

TEST_P(FixCases, DecidesAndSays) {
  const Case& c = GetParam();
  const lf::fix::Fix fix = decide(c.bytes);
  EXPECT_EQ(fix.verdict, c.verdict);
  EXPECT_EQ(lf::fix::fix_summary(fix), c.summary);
  EXPECT_EQ(lf::fix::fully_agrees(fix), c.agrees);
  if (c.verdict == FixVerdict::kFixed)
    EXPECT_EQ(fix.text, normalized_text(c.bytes, std::nullopt));
  else
    EXPECT_EQ(fix.text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, FixCases,
    testing::Values(
        Case{"agrees", cubic_file("Na1 0 0 0\nCl1 0.5 0.5 0.5\n"), FixVerdict::kAsIs, "as-is",
             true},
        // Two sites of different elements on one position: the file's content, which the check
        // reports and no rewriting changes.
        Case{"one_position_two_elements", cubic_file("Na1 0 0 0\nCl1 0 0 0\n"), FixVerdict::kAsIs,
             "as-is; remains: close-atoms: 2 atoms stand closer than 1 bohr to another atom; atom "
             "1 `Na` and atom 2 `Cl` are 0.000 bohr apart",
             false},
        // The converter takes its first structure, which it reads right; the other is not
        // converted.
        Case{"several_blocks", read_case("several_blocks.cif"), FixVerdict::kAsIs,
             "as-is; remains: blocks: 2 data blocks hold a structure; only 'first' was converted",
             false},
        Case{"label_symbols", read_case("label_symbols.cif"), FixVerdict::kFixed, "fixed (element)",
             true},
        // The occupancies are read right from the normalized text; its Fe and Co sites still
        // share their positions.
        Case{"mixed_occupancy", read_case("mixed_occupancy.cif"), FixVerdict::kFixed,
             "fixed (occupancy); remains: close-atoms: 4 atoms stand closer than 1 bohr to another "
             "atom; atom 1 `Fe` and atom 3 `Co` are 0.000 bohr apart",
             false},
        // The run stops at the missing operation list: the check says it built no structure.
        Case{"symbol_only", read_case("symbol_only.cif"), FixVerdict::kFixed,
             "fixed (no-structure); warning: no operation list: the "
             "operations of the Hermann-Mauguin symbol are written",
             true},
        Case{"label_without_element", cubic_file("Q 0 0 0\nNa1 0.5 0.5 0.5\n"),
             FixVerdict::kNotFixable, "not fixable: site 1 'Q': its label names no element",
             false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Fix, AFileTheFullReaderCannotReadIsNotFixable) {
  const lf::fix::Fix fix = decide(cubic_file("Na1 0 0 0\n'Cl1 0.5 0.5 0.5\n"));
  EXPECT_EQ(fix.verdict, FixVerdict::kNotFixable);
  EXPECT_TRUE(fix.reason.starts_with("the full reader cannot read the file: ")) << fix.reason;
  EXPECT_TRUE(fix.reason.ends_with("unterminated 'string'")) << fix.reason;
}

TEST(Fix, TheHeaderComesFirstInWhatIsConverted) {
  const std::string bytes = read_case("label_symbols.cif");
  const lf::fix::Fix fix = decide(bytes, "# marked\n");
  ASSERT_EQ(fix.verdict, FixVerdict::kFixed);
  EXPECT_EQ(fix.text, "# marked\n" + normalized_text(bytes, std::nullopt));
}

TEST(Fix, TheBlockReadInFullIsTheOneNormalized) {
  // The first structure, the one converted, misreads its labels; a file of two structures
  // needs a block named for normalizing, and the fix names the one it compared.
  const std::string both = read_case("label_symbols.cif") + "\n" + cubic_file("Na1 0 0 0\n");
  const lf::fix::Fix fix = decide(both);
  EXPECT_EQ(lf::fix::fix_summary(fix), "fixed (element)");
  EXPECT_EQ(fix.text, normalized_text(both, "zeolite_water"));
}

}  // namespace

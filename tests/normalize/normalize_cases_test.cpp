// One small file per way the converter misreads a published structure: the check of the file
// shows the misreading, the normalized text holds what the converter needs, and its conversion
// agrees with the full reading of the original block. Then the structures that cannot be
// written in the plain form, each with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "round_trip.hpp"
#include "support/case_file.hpp"

namespace fs = std::filesystem;

namespace {

using lf::normalize::BlockResult;
using lf::normalize::Normalized;
using lf::normalize::Refused;

bool has_line(const std::string& text, const std::string& line) {
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);)
    if (l == line) return true;
  return false;
}

struct FixedCase {
  const char* file;
  std::optional<std::string> block;  // --block, for a file of several structures
  const char* original_check;        // what latticefiller-check says of the file itself
  lf::Ending original_ending;        // how the conversion of the file itself ends
  std::vector<std::string> lines;    // whole lines the normalized text must hold
  std::vector<std::string> warnings;
};

const char* kHallWarning = "no operation list: the operations of the Hall symbol are written";
const char* kSymbolWarning =
    "no operation list: the operations of the Hermann-Mauguin symbol are written";
const std::vector<std::string> kP21c = {"'x,y,z'", "'-x,y+1/2,-z+1/2'", "'-x,-y,-z'",
                                        "'x,-y+1/2,z+1/2'"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const FixedCase kFixedCases[] = {
    // Elements from labels: T1 gives "T", OW1 "Ow", O-H1 "O-"; the labels become Si(T1) and so on.
    {"label_symbols.cif",
     std::nullopt,
     "element",
     lf::Ending::kComplete,
     {"_cell_length_a    10", "_cell_angle_beta  95.5", "Si(T1) 0.1 0.2 0.3 Si 1",
      "O(OW1) 0.15 0.25 0.35 O 1", "O(O-H1) 0.4 0.1 0.2 O 1", "Ca1 0 0.5 0.25 Ca 1"},
     {}},
    // The second item after z is the ADP type; the occupancy goes there.
    {"occupancy_column.cif",
     std::nullopt,
     "occupancy",
     lf::Ending::kComplete,
     {"Li1 0.1 0.2 0.3 Li 0.691", "O1 0 0 0 O 1"},
     {}},
    {"operations_on_one_line.cif",
     std::nullopt,
     "operations,atoms",
     lf::Ending::kComplete,
     {"'x,y,z'", "'-x,-y,-z'", "'-x+1/2,y+1/2,-z'", "'x+1/2,-y+1/2,z'"},
     {}},
    // Neither has an operation list: the converter stops for want of one and builds nothing.
    {"hall_only.cif",
     std::nullopt,
     "no-structure",
     lf::Ending::kStopped,
     with(kP21c, {"Zn1 0.1 0.2 0.3 Zn 1"}),
     {kHallWarning}},
    {"symbol_only.cif",
     std::nullopt,
     "no-structure",
     lf::Ending::kStopped,
     with(kP21c, {"_symmetry_space_group_name_H-M 'P 1 21/c 1'"}),
     {kSymbolWarning}},
    {"label_after_coordinates.cif",
     std::nullopt,
     "failed",
     lf::Ending::kFailed,
     {"Na1 0 0 0 Na 1", "Cl1 0.5 0.5 0.5 Cl 1"},
     {}},
    // The converter reads the first structure only, and the check says so.
    {"several_blocks.cif",
     "second",
     "blocks",
     lf::Ending::kComplete,
     {"data_second", "_cell_length_a    5", "'-x,-y,-z'", "Mg1 0.1 0.2 0.3 Mg 1"},
     {}},
    // Two sites share a position, each half occupied: both rows stay, and the check flags the
    // pair of atoms on one spot.
    {"mixed_occupancy.cif",
     std::nullopt,
     "occupancy,close-atoms",
     lf::Ending::kComplete,
     {"Fe1 0.25 0.25 0.25 Fe 0.5", "Co1 0.25 0.25 0.25 Co 0.5"},
     {}},
};

class Fixed : public ::testing::TestWithParam<FixedCase> {};

TEST_P(Fixed, NormalizedTextAgreesWithTheOriginal) {
  const FixedCase& c = GetParam();
  const std::string original = read_case(c.file);

  lf::check::CheckWorkspace space;
  lf::check::FileCheck check;
  lf::check::check_conversion(original, space, check);
  EXPECT_EQ(lf::check::categories_text(check), c.original_check);
  lf::NullSink discarded;
  EXPECT_EQ(lf::convert_bytes(original, false, discarded).ending, c.original_ending);

  const BlockResult result = lf::normalize::normalize_bytes(original, c.block);
  ASSERT_TRUE(std::holds_alternative<Normalized>(result)) << std::get<Refused>(result).reason;
  const Normalized& normalized = std::get<Normalized>(result);
  for (const std::string& line : c.lines)
    EXPECT_TRUE(has_line(normalized.text, line)) << line << "\n" << normalized.text;
  EXPECT_EQ(normalized.warnings, c.warnings);

  const auto trip = lf::testing_normalize::round_trip(original, normalized.text);
  EXPECT_EQ(trip.ending, lf::Ending::kComplete);
  EXPECT_EQ(trip.against_original, "agrees");
  EXPECT_EQ(trip.block_read, normalized.block_name);
  EXPECT_EQ(trip.again, normalized.text);
}

INSTANTIATE_TEST_SUITE_P(Misreadings, Fixed, ::testing::ValuesIn(kFixedCases),
                         [](const auto& info) {
                           std::string name = fs::path(info.param.file).stem().string();
                           return name;
                         });

// The whole plain form of one file: the title, the cell from column 19, the operations, the
// site loop with one column before x and the occupancy second after z, the closing blank line.
TEST(PlainForm, IsLaidOutForTheConverter) {
  const BlockResult result =
      lf::normalize::normalize_bytes(read_case("label_symbols.cif"), std::nullopt);
  ASSERT_TRUE(std::holds_alternative<Normalized>(result));
  EXPECT_EQ(std::get<Normalized>(result).text,
            "data_zeolite_water\n"
            "_cell_length_a    10\n"
            "_cell_length_b    11\n"
            "_cell_length_c    12\n"
            "_cell_angle_alpha 90\n"
            "_cell_angle_beta  95.5\n"
            "_cell_angle_gamma 90\n"
            "loop_\n"
            "_symmetry_equiv_pos_as_xyz\n"
            "'x,y,z'\n"
            "'-x,-y,-z'\n"
            "loop_\n"
            "_atom_site_label\n"
            "_atom_site_fract_x\n"
            "_atom_site_fract_y\n"
            "_atom_site_fract_z\n"
            "_atom_site_type_symbol\n"
            "_atom_site_occupancy\n"
            "Si(T1) 0.1 0.2 0.3 Si 1\n"
            "O(OW1) 0.15 0.25 0.35 O 1\n"
            "O(O-H1) 0.4 0.1 0.2 O 1\n"
            "Ca1 0 0.5 0.25 Ca 1\n"
            "\n");
}

TEST(SeveralBlocks, EachStructureIsNormalizedOnItsOwn) {
  const std::string original = read_case("several_blocks.cif");
  const auto results = lf::normalize::normalize_file(original, std::nullopt);
  ASSERT_EQ(results.size(), 2u);
  const char* names[] = {"first", "second"};
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(std::holds_alternative<Normalized>(results[i]));
    const Normalized& n = std::get<Normalized>(results[i]);
    EXPECT_EQ(n.block_name, names[i]);
    const auto trip = lf::testing_normalize::round_trip(original, n.text);
    EXPECT_EQ(trip.against_original, "agrees") << n.block_name;
    EXPECT_EQ(trip.block_read, n.block_name);
  }
}

// A translation outside [0,1) is written as the same operation within it; the conversion
// agrees with the file's own operations.
TEST(Operations, TranslationsAreBroughtIntoTheCell) {
  const std::string original =
      "data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_symmetry_equiv_pos_as_xyz\n"
      "'x,y,z'\n'-x-1/4, y+5/4, -z-1/2'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Sn1 0.1 0.2 0.3\n";
  const BlockResult result = lf::normalize::normalize_bytes(original, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<Normalized>(result));
  const Normalized& n = std::get<Normalized>(result);
  EXPECT_TRUE(has_line(n.text, "'-x+3/4,y+1/4,-z+1/2'")) << n.text;
  EXPECT_EQ(lf::testing_normalize::round_trip(original, n.text).against_original, "agrees");
}

// --- refusals -------------------------------------------------------------------------------

const std::string kCell =
    "_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
const std::string kSiteLoop =
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";

std::string operations(const std::vector<std::string>& texts) {
  std::string list = "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (const std::string& t : texts) list += "'" + t + "'\n";
  return list;
}

std::string general_sites(int count, double step = 0.002) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    rows += 'C';
    rows += std::to_string(i + 1);
    rows += ' ';
    rows += std::to_string(0.11 + step * i);
    rows += " 0.3711 0.4333\n";
  }
  return rows;
}

struct RefusedCase {
  const char* name;
  std::string bytes;
  std::optional<std::string> block;
  std::string reason;
};

std::vector<RefusedCase> refused_cases() {
  return {
      {"no_cell", "data_x\n" + kSiteLoop + "O1 0 0 0\n", std::nullopt,
       "no cell (no _cell_length_a)"},
      {"no_angles",
       "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n" + kSiteLoop + "O1 0 0 0\n",
       std::nullopt, "no _cell_angle_alpha in the cell"},
      {"no_sites", "data_x\n" + kCell, std::nullopt, "no atom sites (no _atom_site_fract_x)"},
      {"cell_value",
       "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 7.060+2\n"
       "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
           kSiteLoop + "O1 0 0 0\n",
       std::nullopt, "_cell_length_c '7.060+2' is not a number the full reader reads"},
      // A site with a coordinate that is no number is dropped; with none left, nothing is written.
      {"coordinate", "data_x\n" + kCell + kSiteLoop + "O1 0 ? 0\n", std::nullopt,
       "no atom sites left: every site is dropped"},
      {"no_element", "data_x\n" + kCell + kSiteLoop + "Q1 0 0 0\n", std::nullopt,
       "site 1 'Q1': its label names no element"},
      {"type_symbol_no_element",
       "data_x\n" + kCell + kSiteLoop + "_atom_site_type_symbol\nO1 0 0 0 Qx\n", std::nullopt,
       "site 1 'O1': its type symbol 'Qx' names no element"},
      {"eighths",
       "data_x\n" + kCell + operations({"x, y, z", "x+1/8, y, z"}) + kSiteLoop + "O1 0 0 0\n",
       std::nullopt,
       "operation 2 'x+1/8, y, z': the converter reads translations of halves, thirds, quarters "
       "and sixths only"},
      {"unreadable_operation",
       "data_x\n" + kCell + operations({"x, y, z", "x+q, y, z"}) + kSiteLoop + "O1 0 0 0\n",
       std::nullopt, "operation 2 'x+q, y, z' cannot be read"},
      // 0.123 is 1.476 twelfths; within half a unit of its third decimal it is no twelfth.
      {"decimal_translation",
       "data_x\n" + kCell + operations({"x, y, z", "x+0.123, y, z"}) + kSiteLoop + "O1 0 0 0\n",
       std::nullopt,
       "operation 2 'x+0.123, y, z': the translation 0.123 is no whole number of twelfths"},
      {"operations",
       "data_x\n" + kCell + operations(std::vector<std::string>(197, "x,y,z")) + kSiteLoop +
           "O1 0 0 0\n",
       std::nullopt, "197 operations, the converter holds 196"},
      {"sites", "data_x\n" + kCell + kSiteLoop + general_sites(10001), std::nullopt,
       "10001 sites, the converter holds 10000"},
      // F m -3 m: 192 operations; 52 general sites fill 9984 places, the 53rd the last 16. In a
      // cell of 20 angstrom, sites 0.004 apart are 0.08 angstrom apart: not one atom.
      {"cell_atoms",
       "data_x\n_cell_length_a 20\n_cell_length_b 20\n_cell_length_c 20\n"
       "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
       "_space_group_name_Hall '-F 4 2 3'\n" +
           kSiteLoop + general_sites(53, 0.004),
       std::nullopt,
       "more than 10000 atoms in the cell, the converter holds 10000 (52 of 53 sites placed)"},
      {"several", read_case("several_blocks.cif"), std::nullopt,
       "2 structures (first, second): pick one with --block NAME or write each with --out DIR"},
      {"missing_block", read_case("several_blocks.cif"), "third", "no data block named 'third'"},
  };
}

TEST(Refusals, NameTheirReason) {
  for (const RefusedCase& c : refused_cases()) {
    const BlockResult result = lf::normalize::normalize_bytes(c.bytes, c.block);
    ASSERT_TRUE(std::holds_alternative<Refused>(result)) << c.name;
    EXPECT_EQ(std::get<Refused>(result).reason, c.reason) << c.name;
  }
}

}  // namespace

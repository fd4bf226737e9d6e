// One small file per way a published structure's text misleads the converter even in the plain
// form, and what normalizing makes of it: the rows written, the warnings, the atoms the
// conversion of the normalized text builds (worked out from the file: one atom per position
// of the published structure), and what the check says of the original and of the normalized
// text.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "check/check_conversion.hpp"
#include "check/report.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"
#include "normalize/normalize.hpp"
#include "support/case_file.hpp"

namespace {

using lf::normalize::BlockResult;
using lf::normalize::Normalized;
using lf::normalize::Refused;

struct PublishedCase {
  const char* file;
  const char* original_check;     // what latticefiller-check says of the file itself
  std::vector<std::string> rows;  // the site rows of the normalized text, in order
  std::vector<std::string> warnings;
  int atoms;                     // in the cell built from the normalized text
  const char* normalized_check;  // what latticefiller-check says of the normalized text
};

std::string check_of(std::string_view bytes) {
  lf::check::CheckWorkspace space;
  lf::check::FileCheck check;
  lf::check::check_conversion(bytes, space, check);
  return lf::check::categories_text(check);
}

// The lines after the site loop's last tag, up to the closing blank line.
std::vector<std::string> site_rows(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::string> rows;
  bool in_rows = false;
  for (std::string line; std::getline(lines, line);) {
    if (in_rows && !line.empty()) rows.push_back(line);
    if (line == "_atom_site_occupancy") in_rows = true;
  }
  return rows;
}

std::string dropped_as_image(const std::string& site, const std::string& earlier,
                             const std::string& label, const std::string& occupancy) {
  return site + " is dropped: it is " + earlier +
         " again (an image within 0.05 angstrom, the same element); " + label +
         "'s occupancy is now " + occupancy;
}

std::string from_label(const std::string& site, const std::string& element) {
  return site + " has no type symbol: " + element + " is taken from its label";
}

const PublishedCase kCases[] = {
    // Each site's three images on the 3-fold axis are one atom: 2 B and 2 N in the cell, where
    // the original gives 6 of each.
    {"rounded_coordinates_on_an_axis.cif",
     "close-atoms",
     {"B1 0.33333333 0.66666667 0.25 B 1", "N1 0.33333333 0.66666667 0.75 N 1"},
     {},
     4,
     "agrees"},
    // Fe at the origin and the body centre, Cu at (1/4,1/4,1/4) and (3/4,3/4,3/4).
    {"one_atom_two_sites.cif",
     "close-atoms",
     {"Fe1 0 0 0 Fe 1", "Cu1 0.25 0.25 0.25 Cu 0.8"},
     {dropped_as_image("site 2 'Fe2'", "site 1 'Fe1'", "Fe1", "1"),
      dropped_as_image("site 4 'Cu2'", "site 3 'Cu1'", "Cu1", "0.8")},
     4,
     "agrees"},
    // Si1 names Si as a full reader reads it: no warning.
    {"labels_without_symbols.cif",
     "element",
     {"O(Ob1) 0.1 0.1 0.1 O 1", "O(OW1) 0.2 0.2 0.2 O 1", "H(HN1) 0.3 0.3 0.3 H 1",
      "K(KK1) 0.4 0.4 0.4 K 1", "O(Wat) 0.5 0.5 0.5 O 1", "H(Dw) 0.6 0.6 0.6 H 1",
      "Si1 0.7 0.7 0.7 Si 1"},
     {from_label("site 1 'Ob1'", "O"), from_label("site 2 'OW1'", "O"),
      from_label("site 3 'HN1'", "H"), from_label("site 4 'KK1'", "K"),
      from_label("site 5 'Wat'", "O"), from_label("site 6 'Dw'", "D"),
      "site 6 'Dw': deuterium is written as H"},
     7,
     "agrees"},
    {"unknown_type_symbol.cif",
     "element",
     {"Fe1 0 0 0 Fe 1", "O1 0.5 0.5 0.5 O 1", "O(OW1) 0.25 0.25 0.25 O 1"},
     {"site 2 'O1' has no type symbol ('?'): O is taken from its label",
      "site 3 'OW1': its type symbol 'Ow' names no element: O is taken from its prefix"},
     3,
     "agrees"},
    {"dummy_sites.cif",
     "sites,element",
     {"Fe1 0 0 0 Fe 1"},
     {"site 2 'Cg1' is dropped: a dummy site (calc flag dum)",
      "site 3 'Cg2' is dropped: a dummy site (calc flag dum)",
      "site 4 'C1' is dropped: its occupancy is 0"},
     1,
     "agrees"},
    {"unreadable_coordinate.cif",
     "sites,atoms",
     {"O1 0 0 0 O 1", "H2 0.2 0.1 0.1 H 1"},
     {"site 2 'H1' is dropped: its y '?' is not a number"},
     2,
     "agrees"},
    // 0.5 and .5 are halves, 0.333 and 0.6667 thirds within their last digit; 1/4 is 0.25.
    // Three operations on one site: three atoms.
    {"decimal_translations.cif", "unreadable,sites", {"Zn1 0.25 0.1 0.2 Zn 1"}, {}, 3, "agrees"},
    // Caesium at the corner and chlorine at the centre of the cube.
    {"spelt_symbol.cif",
     "no-structure",
     {"Cs1 0 0 0 Cs 1", "Cl1 0.5 0.5 0.5 Cl 1"},
     {"the Hermann-Mauguin symbol 'P m 3 m' is read as 'P m -3 m'",
      "no operation list: the operations of the Hermann-Mauguin symbol are written"},
     2,
     "agrees"},
    // F m -3 m, the only setting of 225: four of each in the cubic cell of rock salt.
    {"number_only.cif",
     "no-structure",
     {"Na1 0 0 0 Na 1", "Cl1 0.5 0.5 0.5 Cl 1"},
     {"no operation list: the operations of space group number 225 ('F m -3 m', its only "
      "setting) are written"},
     8,
     "agrees"},
    // Sites of different elements on one position are the file's content: both stay, each at
    // (1/4,1/4,1/4) and (3/4,3/4,3/4).
    {"mixed_occupancy.cif",
     "occupancy,close-atoms",
     {"Fe1 0.25 0.25 0.25 Fe 0.5", "Co1 0.25 0.25 0.25 Co 0.5"},
     {},
     4,
     "close-atoms"},
};

class Published : public ::testing::TestWithParam<PublishedCase> {};

TEST_P(Published, NormalizedAsItsAuthorsMeantIt) {
  const PublishedCase& c = GetParam();
  const std::string original = read_case(c.file);
  EXPECT_EQ(check_of(original), c.original_check);

  const BlockResult result = lf::normalize::normalize_bytes(original, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<Normalized>(result)) << std::get<Refused>(result).reason;
  const Normalized& normalized = std::get<Normalized>(result);
  EXPECT_EQ(site_rows(normalized.text), c.rows) << normalized.text;
  EXPECT_EQ(normalized.warnings, c.warnings);

  auto record = std::make_unique<lf::RunRecord>();
  lf::NullSink discarded;
  const lf::RunOutcome outcome = lf::convert_bytes(normalized.text, false, discarded, *record);
  EXPECT_EQ(outcome.ending, lf::Ending::kComplete);
  EXPECT_EQ(record->natoms, c.atoms);
  EXPECT_EQ(check_of(normalized.text), c.normalized_check);
  // Normalizing the normalized text changes nothing.
  const BlockResult again = lf::normalize::normalize_bytes(normalized.text, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<Normalized>(again));
  EXPECT_EQ(std::get<Normalized>(again).text, normalized.text);
}

INSTANTIATE_TEST_SUITE_P(Causes, Published, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.file;
  return name.substr(0, name.find('.'));
});

}  // namespace

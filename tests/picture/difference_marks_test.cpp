// The marks of where a conversion's atoms and the full reading's part.
#include "picture/difference_marks.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace lf::picture {
namespace {

// All atoms here get site number 1 and an empty label, so they differ between cases only in
// element and fractional position.
PictureAtom atom(const char* element, double x, double y, double z) {
  return {element, {x, y, z}, 1, ""};
}

struct MarksCase {
  std::string name;
  std::vector<PictureAtom> converted;
  // Either empty or one distance per atom of `converted`, in the same order.
  std::vector<double> nearest;
  std::vector<PictureAtom> reading;
  // Positions in the lists, not site numbers: `missing` counts in `reading`, as the case expecting
  // {1} shows, where `converted` has a single atom.
  std::vector<int> missing, excess, other_element;
};

class Marks : public ::testing::TestWithParam<MarksCase> {};

TEST_P(Marks, AreThoseOfTheCase) {
  const MarksCase& c = GetParam();
  const DifferenceMarks marks = mark_differences(c.converted, c.nearest, c.reading);
  // Vectors compare in order, so {1, 0} would not pass for {0, 1}.
  EXPECT_EQ(marks.missing, c.missing);
  EXPECT_EQ(marks.excess, c.excess);
  EXPECT_EQ(marks.other_element, c.other_element);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The cases bracket the tolerance: 0.99999999 and 0.0 lie 1e-8 apart across a face and count as
// one place, while 0.1 and 0.1002 lie 2e-4 apart and give one atom missing and one in excess. An
// ion's sign counts as part of the element, so "O-" against "O" is another element. Atoms at
// distance 0.0 from a neighbour are in excess even when the full reading has them too, and are
// then not missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Marks,
    ::testing::Values(MarksCase{"same atoms in another order",
                                {atom("Na", 0, 0, 0), atom("Cl", 0.5, 0.5, 0.5)},
                                {},
                                {atom("Cl", 0.5, 0.5, 0.5), atom("Na", 0, 0, 0)},
                                {},
                                {},
                                {}},
                      MarksCase{"the same place across the cell's faces",
                                {atom("Na", 0.99999999, 0.0, 1.0)},
                                {},
                                {atom("Na", 0.0, 0.00000001, 0.0)},
                                {},
                                {},
                                {}},
                      MarksCase{"near but not in the same place",
                                {atom("Na", 0.1, 0.2, 0.3)},
                                {},
                                {atom("Na", 0.1002, 0.2, 0.3)},
                                {0},
                                {0},
                                {}},
                      MarksCase{"an atom of the full reading the conversion lacks",
                                {atom("Na", 0, 0, 0)},
                                {},
                                {atom("Na", 0, 0, 0), atom("Cl", 0.5, 0.5, 0.5)},
                                {1},
                                {},
                                {}},
                      MarksCase{"another element in the same place",
                                {atom("O-", 0.25, 0.25, 0.25), atom("Na", 0, 0, 0)},
                                {},
                                {atom("O", 0.25, 0.25, 0.25), atom("Na", 0, 0, 0)},
                                {},
                                {},
                                {0}},
                      MarksCase{"two atoms in one place, both in the full reading too",
                                {atom("Co", 0.5, 0, 0), atom("Al", 0.5, 0, 0), atom("O", 0, 0, 0)},
                                {0.0, 0.0, 3.5},
                                {atom("Co", 0.5, 0, 0), atom("Al", 0.5, 0, 0), atom("O", 0, 0, 0)},
                                {},
                                {0, 1},
                                {}},
                      MarksCase{"coordinates that are not numbers are never marked",
                                {atom("Na", kNaN, 0, 0)},
                                {},
                                {atom("Na", 0, kNaN, 0)},
                                {},
                                {},
                                {}}),
    [](const ::testing::TestParamInfo<MarksCase>& info) {
      std::string name;
      // GoogleTest takes only letters, digits and underscores here, and names must stay unique
      // after the replacement. The cast matters because std::isalnum is undefined for negative
      // char values.
      for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace lf::picture

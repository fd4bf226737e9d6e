// The two rules the plain form's lines rest on: labels the converter takes the right element
// from, and operations its parser reads exactly.
#include <gtest/gtest.h>

#include "normalize/operations.hpp"
#include "normalize/site_label.hpp"

namespace {

using lf::normalize::converter_label;
using lf::normalize::element_from_label;
using lf::normalize::operation_text;
using lf::normalize::PlainOperation;

TEST(SiteLabel, ElementAsTheConverterTakesIt) {
  const std::pair<const char*, const char*> cases[] = {{"O1", "O"},    {"O(1)", "O"}, {"OW1", "Ow"},
                                                       {"O-H1", "O-"}, {"fe2", "Fe"}, {"CL1", "Cl"},
                                                       {"T1", "T"},    {"H", "H"},    {"Si", "Si"}};
  for (const auto& [label, element] : cases) EXPECT_EQ(element_from_label(label), element) << label;
}

TEST(SiteLabel, KeptWhenReadRightOtherwiseWrapped) {
  struct Case {
    const char* label;
    const char* element;
    const char* written;
  };
  const Case cases[] = {
      {"O1", "O", "O1"},
      {"H(1A)", "H", "H(1A)"},
      {"C1'", "C", "C1'"},
      {"T1", "Si", "Si(T1)"},
      {"OW1", "O", "O(OW1)"},
      {"O(OW1)", "O", "O(OW1)"},   // a wrapped label is kept: normalizing again changes nothing
      {"li1", "Li", "Li(li1)"},    // a row beginning with "l" ends the converter's site list
      {"Fe 1", "Fe", "Fe(Fe_1)"},  // blanks, commas, slashes and semicolons split items
      {"N1,a/b;c", "N", "N(N1_a_b_c)"},
      {"C1234567(8)", "C", "C(C1234567_8_)"},  // a parenthesis past column 10 is blanked
      {"", "O", "O()"},
  };
  for (const Case& c : cases) EXPECT_EQ(converter_label(c.label, c.element), c.written) << c.label;
}

TEST(SiteLabel, ShortenedToItsRoom) {
  EXPECT_EQ(converter_label("OW1_water_molecule", "O", 10), "O(OW1_wat)");
  EXPECT_EQ(converter_label("O1", "O", 2), "O1");
  EXPECT_EQ(converter_label("OW1", "O", 3), "O()");
}

PlainOperation operation(std::array<std::array<int, 3>, 3> rotation, std::array<int, 3> twelfths) {
  return PlainOperation{rotation, twelfths};
}

TEST(OperationText, EveryTranslationTheParserReadsExactly) {
  EXPECT_EQ(operation_text(operation({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0})), "x,y,z");
  EXPECT_EQ(operation_text(operation({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {6, 0, 6})),
            "-x+1/2,y,-z+1/2");
  EXPECT_EQ(operation_text(operation({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {4, 8, 2})),
            "x-y+1/3,x+2/3,z+1/6");
  EXPECT_EQ(operation_text(operation({{{0, -1, 0}, {-1, 1, 0}, {0, 0, -1}}}, {3, 9, 10})),
            "-y+1/4,-x+y+3/4,-z+5/6");
}

}  // namespace

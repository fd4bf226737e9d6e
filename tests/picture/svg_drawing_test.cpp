// The static drawing of a two-atom cell, against positions worked out by hand.
#include "picture/svg_drawing.hpp"

#include <gtest/gtest.h>

#include <string>

#include "picture/cell_picture.hpp"

namespace lf::picture {
namespace {

// A cube of edge 10 bohr along x, y and z; Na at (1/4, 1/2, 0), Cl at the centre.
CellPicture two_atom_cell() {
  CellPicture picture;
  picture.title = "two atoms";
  picture.vectors = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  picture.atoms.push_back({"Na", {0.25, 0.5, 0.0}, 1, "Na1"});
  picture.atoms.push_back({"Cl", {0.5, 0.5, 0.5}, 2, "Cl1"});
  return picture;
}

// The cell's centre is (5, 5, 5); its farthest points, the corners, are 5 sqrt(3) = 8.660254
// bohr from it, so the 200 units from the drawing's centre (240, 240) to its margin hold
// 200 / 8.660254 = 23.094011 units per bohr. Na stands at (2.5, 5, 0) - (5, 5, 5) =
// (-2.5, 0, -5) from the centre, Cl at the centre. Sphere radii: 0.6 of the covalent radius,
// 1.66 and 1.02 angstrom, in bohr (/ 0.529177): Na 1.882166, Cl 1.156513 bohr, that is 43.4670
// and 26.7087 units.
struct ViewCase {
  View view;
  std::string na;  // the circle of Na
  std::string cl;
};

class TwoAtomCell : public ::testing::TestWithParam<ViewCase> {};

TEST_P(TwoAtomCell, SpheresStandWhereTheViewPutsThem) {
  const std::string svg = cell_svg(two_atom_cell(), GetParam().view);
  const std::size_t na = svg.find(GetParam().na);
  const std::size_t cl = svg.find(GetParam().cl);
  ASSERT_NE(na, std::string::npos) << svg;
  ASSERT_NE(cl, std::string::npos) << svg;
  // Back to front: Na lies 5 bohr behind the centre along c, 2.5 along a.
  EXPECT_LT(na, cl);
}

INSTANTIATE_TEST_SUITE_P(
    Views, TwoAtomCell,
    ::testing::Values(
        // Along c: right is x, up is y. Na: x = 240 - 2.5 * 23.094011 = 182.26, y = 240.
        ViewCase{View::kAlongC, "<circle cx=\"182.26\" cy=\"240\" r=\"43.47\"",
                 "<circle cx=\"240\" cy=\"240\" r=\"26.71\""},
        // Along a: right is y, up is z. Na: x = 240, y = 240 + 5 * 23.094011 = 355.47.
        ViewCase{View::kAlongA, "<circle cx=\"240\" cy=\"355.47\" r=\"43.47\"",
                 "<circle cx=\"240\" cy=\"240\" r=\"26.71\""},
        // Along b: right is z, up is x. Na: x = 240 - 5 * 23.094011 = 124.53, y = 240 + 2.5 *
        // 23.094011 = 297.74.
        ViewCase{View::kAlongB, "<circle cx=\"124.53\" cy=\"297.74\" r=\"43.47\"",
                 "<circle cx=\"240\" cy=\"240\" r=\"26.71\""}));

TEST(CellSvg, NamesEachAtomAndTheCellInItsText) {
  const std::string svg = cell_svg(two_atom_cell(), View::kAlongC);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("role=\"img\" aria-label=\"Cell of two atoms: 2 converted atoms (Na 1, Cl "
                     "1)\""),
            std::string::npos);
  EXPECT_NE(svg.find("<title>Na, site 1 (Na1); fractional 0.25 0.5 0; Cartesian 2.5 5 0 "
                     "bohr</title>"),
            std::string::npos);
  // The cell's twelve edges, three of them the axes, and their labels.
  std::size_t lines = 0;
  for (std::size_t at = svg.find("<line"); at != std::string::npos; at = svg.find("<line", at + 1))
    ++lines;
  EXPECT_EQ(lines, 12u);
  for (const char* axis : {">a</text>", ">b</text>", ">c</text>"})
    EXPECT_NE(svg.find(axis), std::string::npos) << axis;
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(CellSvg, TheCornerAlongCIsDrawnAtTheMarginsReach) {
  // Along c the corner (0, 0, 0) is (-5, -5, -5) from the centre: x = 240 - 115.47 = 124.53,
  // y = 240 + 115.47 = 355.47; the a axis runs from there to x = 355.47.
  const std::string svg = cell_svg(two_atom_cell(), View::kAlongC);
  EXPECT_NE(svg.find("<line x1=\"124.53\" y1=\"355.47\" x2=\"355.47\" y2=\"355.47\" "
                     "class=\"lf-axis-a\"/>"),
            std::string::npos)
      << svg;
}

TEST(CellSvg, MarksEachDifferenceWithItsOwnShape) {
  CellPicture picture = two_atom_cell();
  picture.reading.push_back({"Na", {0.25, 0.5, 0.0}, 1, "Na1"});
  picture.reading.push_back({"O", {0.5, 0.5, 0.5}, 2, "O1"});
  picture.reading.push_back({"Cl", {0.0, 0.0, 0.5}, 3, "Cl2"});
  picture.marks.missing = {2};
  picture.marks.other_element = {1};
  picture.marks.excess = {0};
  const std::string svg = cell_svg(picture, View::kAlongC);
  // Missing: a dashed ring 3 units outside Cl's sphere at (0, 0, 5): x = y of the corner.
  EXPECT_NE(svg.find("<circle class=\"lf-mark-missing\" cx=\"124.53\" cy=\"355.47\" r=\"29.71\""),
            std::string::npos);
  // Another element: a square about the converted Cl, 26.71 + 3 from its centre.
  EXPECT_NE(svg.find("<rect class=\"lf-mark-element\" x=\"210.29\" y=\"210.29\" "
                     "width=\"59.42\" height=\"59.42\""),
            std::string::npos);
  EXPECT_NE(svg.find("class=\"lf-mark-excess\""), std::string::npos);
  EXPECT_NE(svg.find("missing (1)"), std::string::npos);
  EXPECT_NE(svg.find("in excess (1)"), std::string::npos);
  EXPECT_NE(svg.find("other element (1)"), std::string::npos);
  EXPECT_NE(svg.find("1 missing in the conversion, 1 in excess, 1 of another element"),
            std::string::npos);
}

TEST(CellSvg, LeavesOutWhatCannotBePlaced) {
  CellPicture picture = two_atom_cell();
  picture.atoms[0].frac[1] = std::numeric_limits<double>::quiet_NaN();
  const std::string svg = cell_svg(picture, View::kAlongC);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("null"), std::string::npos);
  EXPECT_NE(svg.find("r=\"26.71\""), std::string::npos);
  EXPECT_EQ(svg.find("r=\"43.47\""), std::string::npos);
}

TEST(CellSvg, EscapesTheNamesItQuotes) {
  CellPicture picture = two_atom_cell();
  picture.title = "a<b>&\"c\xff";
  const std::string svg = cell_svg(picture, View::kAlongC);
  EXPECT_NE(svg.find("Cell of a&lt;b&gt;&amp;&quot;c\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(svg.find("a<b>"), std::string::npos);
}

}  // namespace
}  // namespace lf::picture

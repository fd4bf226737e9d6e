#pragma once
// What a drawing of a cell shows: the cell, the converted atoms and, where the full reading of
// the file differs, the full reading's atoms and the marks of each difference. Values only, so
// that a picture can outlive the run record it was taken from.
#include <array>
#include <string>
#include <vector>

namespace lf::picture {

struct PictureAtom {
  std::string element;           // as the reading gives it: "Si", "O-" (blanks trimmed)
  std::array<double, 3> frac{};  // fractional coordinates; not a number where none is known
  int site = 0;                  // the site (row of the site table) it was made from, from 1
  std::string label;             // the site's label, empty when it is not known
};

// The differences a drawing marks, as positions in the picture's atom lists.
struct DifferenceMarks {
  std::vector<int> missing;        // full reading's atoms with no converted atom in their place
  std::vector<int> excess;         // converted atoms with no atom of the full reading in their
                                   // place, or standing too close to another converted atom
  std::vector<int> other_element;  // converted atoms whose place holds another element in the
                                   // full reading
};

struct CellPicture {
  std::string title;  // the file's name, as the report and the check name it
  // The cell vectors a, b, c (vector k is vectors[k]), bohr. The full reading's atoms are drawn
  // at their fractional coordinates in this cell, so that each stands where the conversion's
  // atom of that place stands.
  std::array<std::array<double, 3>, 3> vectors{};
  std::vector<PictureAtom> atoms;    // the conversion's cell atoms
  std::vector<PictureAtom> reading;  // the full reading's, only where it differs
  DifferenceMarks marks;
};

}  // namespace lf::picture

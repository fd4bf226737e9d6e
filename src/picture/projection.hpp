#pragma once
// How a cell is laid on the page: the views along a, b and c and the perspective view, and the
// projection of a point of the cell onto the drawing. The report page's script projects by the
// same rules, with the constants of drawing_style.hpp.
#include <array>

#include "picture/cell_picture.hpp"

namespace lf::picture {

enum class View { kAlongA, kAlongB, kAlongC, kPerspective };

using Vector = std::array<double, 3>;

struct ScreenPoint {
  double x = 0;      // drawing units, rightwards
  double y = 0;      // drawing units, downwards
  double depth = 0;  // towards the viewer, bohr from the cell's centre
  double scale = 0;  // drawing units per bohr at this point
};

struct Projection {
  // Rows: the screen's right, up and towards-the-viewer directions in the cell's frame.
  std::array<Vector, 3> frame{};
  Vector centre{};
  double radius = 1;  // bohr: every corner and atom lies within it of the centre
  bool perspective = false;
};

// Cartesian coordinates (bohr) of fractional ones in the picture's cell.
Vector cartesian_in(const CellPicture& picture, const std::array<double, 3>& frac);

// The cell's centre and radius taken from its corners and every atom whose place is known; the
// scale fits that sphere into the drawing, so that no turn of the cell leaves it.
Projection projection_for(const CellPicture& picture, View view);

ScreenPoint project(const Projection& projection, const Vector& point);

}  // namespace lf::picture

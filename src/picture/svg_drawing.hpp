#pragma once
// A picture as a static SVG document: the cell's edges and axes, each atom a shaded sphere
// drawn back to front and named on hover, the full reading's atoms and the difference marks
// over it, and a legend.
#include <string>

#include "picture/cell_picture.hpp"
#include "picture/projection.hpp"

namespace lf::picture {

// The whole document, from "<svg" to "</svg>\n". Whatever cannot be placed (a coordinate or a
// cell vector that is not a number) is left out.
std::string cell_svg(const CellPicture& picture, View view = View::kPerspective);

}  // namespace lf::picture

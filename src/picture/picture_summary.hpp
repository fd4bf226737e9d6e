#pragma once
// A drawing's text alternative: what it shows, in one sentence with its counts.
#include <string>

#include "picture/cell_picture.hpp"

namespace lf::picture {

// "Cell of NAME: 8 converted atoms (Na 4, Cl 4); the full reading has 8 atoms: 4 missing in
// the conversion, 4 in excess, 0 of another element". Elements are named in the order they
// first appear.
std::string picture_summary(const CellPicture& picture);

}  // namespace lf::picture

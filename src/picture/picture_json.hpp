#pragma once
// A picture as the compact JSON record the report page's script draws from: the cell, the
// atoms as flat arrays of numbers and the marks, with the text alternative.
#include <string>

#include "picture/cell_picture.hpp"

namespace lf::picture {

// Appends {"s": summary, "v": [a, b, c], "y": [[symbol, entry], ...], "a": [symbol, x, y, z,
// site, ...], "l": [label of site 1, ...], "r", "rl": the same for the full reading, "m", "x",
// "d": the missing, excess and other-element marks}. Fractional coordinates keep 5 decimals;
// one that is not a number is null.
void append_picture_json(std::string& out, const CellPicture& picture);

}  // namespace lf::picture

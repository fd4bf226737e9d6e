#pragma once
// The text of the plain form.
#include <string>

#include "normalize/plain_structure.hpp"

namespace lf::normalize {

// The block, laid out for the converter's line-by-line reading:
//   data_NAME                        (the title)
//   _symmetry_space_group_name_H-M   (a title; only when the file names its group)
//   six _cell_ lines, each value from column 19 (lengths are read from column 16, angles 18)
//   loop_ / _symmetry_equiv_pos_as_xyz / one quoted operation per line
//   loop_ / label, fract_x, fract_y, fract_z, type_symbol, occupancy: one column before x and
//   the occupancy second after z; one row per site, each line within 80 columns
//   a blank line, which ends the converter's site list.
// Refuses a site whose row cannot be written within 80 columns.
std::string plain_text(const PlainStructure& structure);

}  // namespace lf::normalize

#pragma once
#include "core/run/conversion.hpp"

namespace lf {

// Finds the "_atom_site_fract_x" tag after the first "_atom" line and counts the columns in
// front of it into `kdum`.
void locate_atom_site_loop(Conversion& run);

}  // namespace lf

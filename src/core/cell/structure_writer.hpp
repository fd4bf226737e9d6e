#pragma once
#include "core/run/conversion.hpp"

namespace lf {

// The closing section: atom count, "$allface" or "$allbonds", the occupancy warning, the cell
// vectors, one coordinates line per cell atom and the "$end" line.
void write_structure(Conversion& run);

}  // namespace lf

#pragma once
#include "core/run/conversion.hpp"

namespace lf {

// The cell step after the header: vectors from lengths and angles, or an orthogonal cell from
// lengths alone, or nothing when no lengths were read.
void cell_step(Conversion& run);

// Writes the "$abc" line, converts the six parameters to bohr and radians and computes the
// three cell vectors; sets cell_found.
void build_cell_from_parameters(Conversion& run);

}  // namespace lf

#pragma once
#include "run/conversion_state.hpp"

namespace lf {

// Sets hd for every cell atom as the exhaustive search would, bit for bit, searching a grid over
// the images of the cell atoms. Returns false, having set nothing, when its tables cannot be
// allocated.
bool nearest_on_grid(ConversionState& s);

}  // namespace lf

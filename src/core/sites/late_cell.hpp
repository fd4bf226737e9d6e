#pragma once
#include "core/run/conversion.hpp"

namespace lf {

// After a normally ended operation list: echoes the ending line, finds and reads the cell block
// when the header gave no cell (a file without one ends the run quietly), then lists the
// operations.
void late_cell_and_listing(Conversion& run);

}  // namespace lf

#pragma once
#include "core/run/conversion.hpp"

namespace lf {

// Turns the operation line in the line buffer (xyz notation, columns 1 to 70) into
// `coefficients` and `trans_twelfths`, sets `op_num` and counts quoted lines. Never fails.
void parse_operation_line(Conversion& run);

}  // namespace lf

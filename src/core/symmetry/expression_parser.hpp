#pragma once
#include "core/run/conversion.hpp"

namespace lf {

// Turns the operation line in the line buffer (xyz notation, columns 1 to 70) into
// `coefficients` and `trans_twelfths`, sets `op_num` and counts quoted lines. Never fails.
// The door: a line that writes nothing is read by internal::parse_operation_quickly
// (core/symmetry/internal/operation_quick.hpp) where it can, and in a plain build
// (core/basics/plain_build.hpp) always by the parser below.
void parse_operation_line(Conversion& run);

// The parser itself, column by column with its trace and warning lines: the reference.
void parse_operation_line_plainly(Conversion& run);

}  // namespace lf

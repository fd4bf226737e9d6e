#pragma once
// How a parsed operation is held: its coefficients as reals, its translation in twelfths divided
// by twelve. One rule for the converter's operation list and for whoever builds the same
// operations without reading them.
#include "core/run/run_record.hpp"

namespace lf {

// `coefficients[row][letter]` and `twelfths[row]`: any table of integers indexed so.
template <class Coefficients, class Twelfths>
SymmetryOp stored_operation(const Coefficients& coefficients, const Twelfths& twelfths) {
  SymmetryOp op;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) op.m[r][c] = static_cast<double>(coefficients[r][c]);
    op.m[r][3] = static_cast<double>(twelfths[r]) / kTwelve;
  }
  return op;
}

}  // namespace lf

#pragma once
// A plain operation applied to a fractional position, and the difference of two positions.
#include "normalize/cell_metric.hpp"
#include "normalize/plain_structure.hpp"

namespace lf::normalize {

inline Fractional applied(const PlainOperation& op, const Fractional& p) {
  Fractional out{};
  for (std::size_t r = 0; r < 3; ++r) {
    double v = op.twelfths[r] / 12.0;
    for (std::size_t c = 0; c < 3; ++c) v += op.rotation[r][c] * p[c];
    out[r] = v;
  }
  return out;
}

inline Fractional difference(const Fractional& a, const Fractional& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

}  // namespace lf::normalize

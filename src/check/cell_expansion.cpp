#include "check/cell_expansion.hpp"

#include <cmath>

namespace lf::check {
namespace {

constexpr double kThirdsTolerance = 0.00011999999696854502;
constexpr double kSamePosition = 1.0e-8;
constexpr double kDenominator = 24.0;  // the full reader holds operations in 24ths

double into_cell(double v) {
  if (v >= 1.0) v -= 1.0;
  if (v >= 1.0) v -= 1.0;
  if (v < 0.0) v += 1.0;
  if (v < 0.0) v += 1.0;
  return v;
}

std::array<double, 3> apply(const FullOperation& op, const std::array<double, 3>& xyz) {
  std::array<double, 3> out;
  for (std::size_t r = 0; r < 3; ++r) {
    double v = op.translation[r] / kDenominator;
    for (std::size_t c = 0; c < 3; ++c) v += xyz[c] * (op.rotation[r][c] / kDenominator);
    out[r] = into_cell(v);
  }
  return out;
}

bool coincide(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  double q = 0.0;
  for (std::size_t r = 0; r < 3; ++r) {
    double d = a[r] - b[r];
    double reduced = d - nearest_integer(d);
    q += reduced * reduced;
  }
  return q <= kSamePosition;
}

}  // namespace

double nearest_integer(double d) {
  return std::isfinite(d) ? std::round(d) : d;
}

double snapped_to_thirds(double v) {
  double t = 3.0 * v;
  if (!std::isfinite(t)) return v;
  double n = std::round(t);
  return std::fabs(t - n) < kThirdsTolerance ? n / 3.0 : v;
}

bool expand_cell(const std::vector<FullSite>& sites, const std::vector<FullOperation>& operations,
                 std::size_t limit, std::vector<ExpandedAtom>& atoms) {
  atoms.clear();
  for (std::size_t s = 0; s < sites.size(); ++s) {
    std::array<double, 3> xyz;
    for (std::size_t r = 0; r < 3; ++r) xyz[r] = snapped_to_thirds(sites[s].xyz[r]);
    const std::size_t first = atoms.size();
    for (const FullOperation& op : operations) {
      std::array<double, 3> candidate = apply(op, xyz);
      bool duplicate = false;
      for (std::size_t j = first; j < atoms.size() && !duplicate; ++j)
        duplicate = coincide(candidate, atoms[j].frac);
      if (duplicate) continue;
      if (atoms.size() == limit) return false;
      atoms.push_back({candidate, static_cast<int>(s + 1)});
    }
  }
  return true;
}

}  // namespace lf::check

#include "core/neighbours/trying_all.hpp"

#include <array>
#include <cmath>
#include <cstddef>

#include "core/basics/table_index.hpp"
#include "core/neighbours/search_allowances.hpp"

namespace lf {
namespace {

// Whether no translation can bring atom b's image nearer to atom a than `best`: some
// component of the difference exceeds what the translations can take away from it, by more than
// the rounding of the distance's own sums (a few units in the last place of the largest
// magnitude involved) could make up.
bool beyond_reach(const std::array<double, 3>& a, const std::array<double, 3>& b,
                  const double* shift_reach, double best) {
  for (int r = 0; r < 3; ++r) {
    const double gap = std::fabs(b[at(r)] - a[at(r)]) - shift_reach[r];
    const double slack = kSlack * ((std::fabs(a[at(r)]) + std::fabs(b[at(r)])) + shift_reach[r]);
    if (gap - slack > best * (1.0 + kSlack) + kTinyMargin) return true;
  }
  return false;
}

}  // namespace

// The minimum does not depend on the order in which the distances are met.
double nearest_by_trying_all(const CellAtoms& atoms, int n) {
  const auto& v = atoms.vectors;
  double shift_reach[3];
  for (int r = 0; r < 3; ++r)
    shift_reach[r] = 2.0 * ((std::fabs(v[r][0]) + std::fabs(v[r][1])) + std::fabs(v[r][2]));
  const auto& a = atoms.cart[at(n)];
  double best = kNoNeighbour;
  for (int m = 0; m < atoms.count(); ++m) {
    if (m == n || is_hydrogen(atoms.symbols[at(m)])) continue;
    if (beyond_reach(a, atoms.cart[at(m)], shift_reach, best)) continue;
    for (int t1 = -2; t1 <= 2; ++t1)
      for (int t2 = -2; t2 <= 2; ++t2)
        for (int t3 = -2; t3 <= 2; ++t3) {
          const double d =
              image_distance(a, atoms.cart[at(m)], translation_products(v, t1, t2, t3));
          if (d < best) best = d;
        }
  }
  return best;
}

}  // namespace lf

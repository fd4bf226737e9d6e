#pragma once
// The distance from an atom to the image of another under a lattice translation: the one
// expression every neighbour search evaluates, so that all of them agree bit for bit.
#include <array>
#include <cmath>
#include <cstddef>

namespace lf {

// The products t_k * v[r][k] of a lattice translation (t1, t2, t3) with the cell vectors, by
// component r and vector k. A vector times -2..2 is exact.
struct TranslationProducts {
  double product[3][3];
};

inline TranslationProducts translation_products(const double (&v)[3][3], int t1, int t2, int t3) {
  TranslationProducts p;
  for (int r = 0; r < 3; ++r) {
    p.product[r][0] = t1 * v[r][0];
    p.product[r][1] = t2 * v[r][1];
    p.product[r][2] = t3 * v[r][2];
  }
  return p;
}

// Distance from a to the image of b, summed in this order and no other; product(r, k) is the
// product of the translation's k-th step with component r of vector k, wherever a search keeps it.
template <typename Products>
double image_distance_by(const std::array<double, 3>& a, const std::array<double, 3>& b,
                         const Products& product) {
  double e[3];
  for (std::size_t r = 0; r < 3; ++r)
    e[r] = (((b[r] - a[r]) + product(r, 0)) + product(r, 1)) + product(r, 2);
  return std::sqrt(((0.0 + e[0] * e[0]) + e[1] * e[1]) + e[2] * e[2]);
}

inline double image_distance(const std::array<double, 3>& a, const std::array<double, 3>& b,
                             const TranslationProducts& t) {
  return image_distance_by(a, b, [&t](std::size_t r, int k) { return t.product[r][k]; });
}

}  // namespace lf

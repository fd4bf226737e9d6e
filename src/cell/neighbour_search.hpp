#pragma once
#include <cmath>

#include "run/conversion_state.hpp"

namespace lf {

// The distance an atom keeps when no other atom that is not hydrogen is nearer.
constexpr double kNoNeighbour = 99.0;

// Hydrogen atoms are measured from but never to.
inline bool is_hydrogen(const Symbol& symbol) {
  return symbol.chars[0] == 'H' && symbol.chars[1] == ' ';
}

// Sets hd for every cell atom: the smallest distance from the atom to another cell atom that is
// not hydrogen, over the lattice translations -2..2 along each cell vector, starting from 99.0.
// `cart` must be set. A grid over the images of the cell atoms keeps the work near linear in
// the number of atoms; the values are those of the exhaustive search, bit for bit. Its tables
// have a fixed capacity and are allocated once per call.
void nearest_non_hydrogen(ConversionState& s);

// The same values by trying every translation and every other atom: the reference that any
// faster search must match bit for bit.
void nearest_non_hydrogen_exhaustive(ConversionState& s);

// Distance of atom m's image under translation (t1, t2, t3) from atom n, computed in the one
// order whose rounding every search reproduces.
inline double image_distance(const ConversionState& s, int n, int m, int t1, int t2, int t3) {
  const auto& v = s.cell_vectors;
  const auto& a = s.cart[static_cast<std::size_t>(n)];
  const auto& b = s.cart[static_cast<std::size_t>(m)];
  double e[3];
  for (int r = 0; r < 3; ++r)
    e[r] = (((b[static_cast<std::size_t>(r)] - a[static_cast<std::size_t>(r)]) + t1 * v[r][0]) +
            t2 * v[r][1]) +
           t3 * v[r][2];
  return std::sqrt(((0.0 + e[0] * e[0]) + e[1] * e[1]) + e[2] * e[2]);
}

}  // namespace lf

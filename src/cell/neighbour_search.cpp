/*
 * Tries the grid first and, when that reports it has set nothing, measures every atom against
 * every image of the others.
 */
#include "cell/neighbour_search.hpp"

#include <cstddef>

#include "cell/grid_search.hpp"

namespace lf {

void nearest_non_hydrogen_exhaustive(ConversionState& s) {
  for (int n = 0; n < s.natoms; ++n) {
    double best = kNoNeighbour;
    for (int t1 = -2; t1 <= 2; ++t1)
      for (int t2 = -2; t2 <= 2; ++t2)
        for (int t3 = -2; t3 <= 2; ++t3)
          for (int m = 0; m < s.natoms; ++m) {
            // An atom's own images are passed over at every translation, so a cell of one atom
            // keeps 99.0.
            if (m == n || is_hydrogen(s.atom_symbol[static_cast<std::size_t>(m)])) continue;
            double d = image_distance(s, n, m, t1, t2, t3);
            if (d < best) best = d;
          }
    s.hd[static_cast<std::size_t>(n)] = best;
  }
}

void nearest_non_hydrogen(ConversionState& s) {
  if (s.natoms <= 0) return;
  if (!nearest_on_grid(s)) nearest_non_hydrogen_exhaustive(s);
}

}  // namespace lf

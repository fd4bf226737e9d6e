/*
 * Measures each cell atom against its non-hydrogen neighbours, by brute force in a plain build and
 * otherwise through a chain of searches. Pairs come first, then the grid; each returns false to
 * pass the cell on, and the exhaustive loop takes what is left.
 */
#include "core/neighbours/neighbour_search.hpp"

#include "core/basics/plain_build.hpp"
#include "core/basics/table_index.hpp"
#include "core/neighbours/internal/grid_search.hpp"
#include "core/neighbours/internal/pairwise_search.hpp"
#include "core/neighbours/internal/search_tables.hpp"
#include "core/run/limits.hpp"

namespace lf {

void nearest_non_hydrogen_exhaustive(const CellAtoms& atoms, std::span<double> distance) {
  const int natoms = atoms.count();
  for (int n = 0; n < natoms; ++n) {
    double best = kNoNeighbour;
    for (int t1 = -2; t1 <= 2; ++t1)
      for (int t2 = -2; t2 <= 2; ++t2)
        for (int t3 = -2; t3 <= 2; ++t3) {
          const TranslationProducts t = translation_products(atoms.vectors, t1, t2, t3);
          for (int m = 0; m < natoms; ++m) {
            // An atom's own images are skipped under every translation too, so a one-atom cell
            // keeps 99.0.
            if (m == n || is_hydrogen(atoms.symbols[at(m)])) continue;
            const double d = image_distance(atoms.cart[at(n)], atoms.cart[at(m)], t);
            if (d < best) best = d;
          }
        }
    distance[at(n)] = best;
  }
}

void internal::nearest_non_hydrogen_quickly(const CellAtoms& atoms, std::span<double> distance,
                                            Scratch& scratch) {
  if (atoms.count() <= 0) return;
  if (nearest_by_pairs(atoms, distance)) return;
  // The exhaustive search assigns every entry afresh, so nothing an earlier search left in
  // `distance` survives.
  if (!nearest_on_grid(atoms, distance, scratch)) nearest_non_hydrogen_exhaustive(atoms, distance);
}

bool set_up_search_memory(Scratch& scratch) {
  if constexpr (kPlainBuild) return true;  // the exhaustive search needs none
  return internal::reserve_search_tables(scratch, kMaxAtoms);
}

void nearest_non_hydrogen(const CellAtoms& atoms, std::span<double> distance, Scratch& scratch) {
  if constexpr (kPlainBuild) return nearest_non_hydrogen_exhaustive(atoms, distance);
  internal::nearest_non_hydrogen_quickly(atoms, distance, scratch);
}

}  // namespace lf

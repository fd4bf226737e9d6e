#pragma once
// The distance from each cell atom to the nearest other cell atom that is not hydrogen, over the
// lattice translations -2..2 along each cell vector.
#include <array>
#include <span>

#include "cell/image_distance.hpp"
#include "records/fixed_text.hpp"
#include "run/scratch.hpp"

namespace lf {

// The distance an atom keeps when no other atom that is not hydrogen is nearer.
constexpr double kNoNeighbour = 99.0;

// Hydrogen atoms are measured from but never to.
inline bool is_hydrogen(const FixedText<2>& symbol) {
  return symbol.chars[0] == 'H' && symbol.chars[1] == ' ';
}

// What a search reads: the cell vectors ([component][vector], bohr) and, for each cell atom, its
// Cartesian coordinates (bohr) and its element symbol.
struct CellAtoms {
  const double (&vectors)[3][3];
  std::span<const std::array<double, 3>> cart;
  std::span<const FixedText<2>> symbols;

  int count() const { return static_cast<int>(cart.size()); }
};

// Sets distance[n] for every cell atom n: the smallest distance from the atom to another that is
// not hydrogen, starting from 99.0. A grid over the images keeps the work near linear in the
// number of atoms; the values are those of the exhaustive search, bit for bit. Its tables are
// borrowed from `scratch`.
void nearest_non_hydrogen(const CellAtoms& atoms, std::span<double> distance, Scratch& scratch);

// The same values by trying every translation and every other atom: the reference that any
// faster search must match bit for bit.
void nearest_non_hydrogen_exhaustive(const CellAtoms& atoms, std::span<double> distance);

}  // namespace lf

#pragma once
// The distance from each cell atom to the nearest other cell atom that is not hydrogen, over the
// lattice translations -2..2 along each cell vector.
#include <array>
#include <span>

#include "core/basics/fixed_text.hpp"
#include "core/neighbours/image_distance.hpp"
#include "core/run/scratch.hpp"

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
// not hydrogen, starting from 99.0. The door of the search: the fast searches below, or in a
// plain build (core/basics/plain_build.hpp) the exhaustive one.
void nearest_non_hydrogen(const CellAtoms& atoms, std::span<double> distance, Scratch& scratch);

// Sets up, in `scratch`, the grid search's working memory at the size the largest cell (the most
// atoms a run may make) needs, so that a caller that converts many files has it before the work
// and never maps it again, step by step, as its inputs grow. False when that much cannot be
// had: a cell the grid would search is then searched exhaustively, which can take a thousand
// times as long, and the caller should say so. A single conversion need not call it.
bool set_up_search_memory(Scratch& scratch);

// The same values by trying every translation and every other atom: the reference that any
// faster search must match bit for bit.
void nearest_non_hydrogen_exhaustive(const CellAtoms& atoms, std::span<double> distance);

namespace internal {

// The same values, bit for bit, found quickly (doc/neighbour_search.md): a cell of a few dozen
// atoms pair by pair, a larger one over a grid of the images, which keeps the work near linear
// in the number of atoms; the exhaustive search where neither can bound the cell. The grid's
// tables are borrowed from `scratch`.
void nearest_non_hydrogen_quickly(const CellAtoms& atoms, std::span<double> distance,
                                  Scratch& scratch);

}  // namespace internal

}  // namespace lf

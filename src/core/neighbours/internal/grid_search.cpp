#include "core/neighbours/internal/grid_search.hpp"

#include <algorithm>
#include <cmath>

#include "core/basics/table_index.hpp"
#include "core/neighbours/internal/block_search.hpp"
#include "core/neighbours/internal/image_placing.hpp"
#include "core/neighbours/internal/search_grid.hpp"
#include "core/neighbours/internal/search_tables.hpp"
#include "core/neighbours/search_allowances.hpp"
#include "core/neighbours/trying_all.hpp"

// Why no image nearer than the result is ever passed over: doc/neighbour_search.md.

namespace lf::internal {
namespace {

// Atoms whose coordinates exceed this many cell-vector sums lie far outside the cell.
constexpr double kCoreReach = 16.0;
// About one and a half targets to a cell: an atom's nearest neighbour then mostly lies in the block
// of cells around its own, where with fewer a search often went on outward (measured in
// instructions over the real files and the benchmark's cells: doc/neighbour_search.md).
constexpr double kTargetsPerCell = 1.5;
constexpr int kCellsPerBlock = 4;

// What the grids of a round are sized by, gathered over the atoms searched from in it: their
// box, the box of the targets among them and how many those are, and the largest magnitude of a
// coordinate.
struct RoundAtoms {
  Bounds queries;
  Bounds targets;
  int ntargets = 0;
  double largest = 0.0;
  void take(const std::array<double, 3>& c, bool target, double size) {
    queries.take(c);
    largest = std::max(largest, size);
    if (!target) return;
    targets.take(c);
    ++ntargets;
  }
};

// The box of the points in either of two boxes.
Bounds joined(const Bounds& a, const Bounds& b) {
  Bounds both;
  for (int r = 0; r < 3; ++r) {
    both.lo[r] = std::min(a.lo[r], b.lo[r]);
    both.hi[r] = std::max(a.hi[r], b.hi[r]);
  }
  return both;
}

// The largest magnitude of a coordinate of c.
double size_of(const std::array<double, 3>& c) {
  return std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
}

// The atoms searched from in one round, with what sizes the grids of its passes.
struct Round {
  Bounds queries;
  // The box the cells are sized by: that of the targets searched from, or of all of them when
  // none is a target; and how many atoms that is.
  Bounds spaced;
  int nspaced = 0;
  double scale = 0.0;   // bounds every coordinate and sum a distance involves
  double margin = 0.0;  // the rounding allowance of a distance
};

class GridSearch {
 public:
  GridSearch(const CellAtoms& atoms, std::span<double> distance, SearchTables& t)
      : atoms_(atoms), distance_(distance), t_(t) {}
  void run();

 private:
  bool prepare();
  void search_round(int count, const RoundAtoms& atoms);
  bool take_round(int count, const RoundAtoms& atoms, Round& round) const;
  double first_width(const Round& round) const;
  // One search from the pending atoms, all within `queries`, over the images in that box
  // widened by `width`. The atoms whose result it cannot prove stay pending; returns how many,
  // and the width that would prove them.
  Unproven grid_pass(const Round& round, const Bounds& queries, double width, int npending);
  Bounds pending_bounds(int npending) const;

  const CellAtoms& atoms_;
  std::span<double> distance_;
  SearchTables& t_;
  int nfinite_ = 0;
  int ncore_ = 0;
  int noutliers_ = 0;
  int ntargets_ = 0;
  Bounds targets_;
  // The atoms of each round, gathered as they are listed.
  RoundAtoms core_atoms_;
  RoundAtoms outlier_atoms_;
  double vector_sum_ = 0.0;
};

void GridSearch::run() {
  if (!prepare()) return;
  // The atoms near the cell, then those far outside it, each over a grid of its own: a grid over
  // both would stretch over empty space.
  std::copy_n(t_.core.begin(), ncore_, t_.pending.begin());
  search_round(ncore_, core_atoms_);
  if (noutliers_ == 0) return;
  std::copy_n(t_.outliers.begin(), noutliers_, t_.pending.begin());
  search_round(noutliers_, outlier_atoms_);
}

// Sets every distance to 99.0 and lists the finite atoms, those near the cell and those far
// outside it. Returns false when nothing is left to search.
bool GridSearch::prepare() {
  const auto& v = atoms_.vectors;
  std::fill(distance_.begin(), distance_.end(), kNoNeighbour);

  // A cell vector component that is not finite makes one component of every difference NaN
  // (0 times infinity is NaN too): no distance ever compares less than 99.0.
  for (const auto& row : v)
    if (!std::all_of(row, row + 3, [](double x) { return std::isfinite(x); })) return false;

  for (int k = 0; k < 3; ++k)
    vector_sum_ += std::max({std::fabs(v[0][k]), std::fabs(v[1][k]), std::fabs(v[2][k])});
  // Atoms far outside the cell have a coordinate the wrapping could not bring back.
  const double core_limit = kCoreReach * (vector_sum_ + 1.0);
  for (int n = 0; n < atoms_.count(); ++n) {
    const auto& c = atoms_.cart[at(n)];
    if (!(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]))) continue;
    t_.finite[at(nfinite_++)] = n;
    const bool target = !is_hydrogen(atoms_.symbols[at(n)]);
    const double size = size_of(c);
    if (size <= core_limit) {
      t_.core[at(ncore_++)] = n;
      core_atoms_.take(c, target, size);
    } else {
      t_.outliers[at(noutliers_++)] = n;
      outlier_atoms_.take(c, target, size);
    }
  }
  targets_ = joined(core_atoms_.targets, outlier_atoms_.targets);
  ntargets_ = core_atoms_.ntargets + outlier_atoms_.ntargets;
  if (ntargets_ == 0) return false;
  make_translations(v, t_);
  return true;
}

// Searches from the first `count` atoms in the pending list, gathered in `atoms`.
void GridSearch::search_round(int count, const RoundAtoms& atoms) {
  if (count == 0) return;
  int npending = count;
  Round round;
  if (take_round(count, atoms, round)) {
    // First pass: a box a little wider than the typical spacing of the targets proves nearly
    // every atom of an ordinary structure.
    double width = first_width(round);
    Bounds queries = round.queries;
    for (int pass = 0; pass < 2 && npending > 0; ++pass) {
      const Unproven left = grid_pass(round, queries, width, npending);
      npending = left.count;
      // The next box need only hold the atoms left over, often a few near the faces.
      queries = pending_bounds(npending);
      // The atoms left over get a box wide enough for their present best distance.
      width = std::max(width, left.needed * (1.0 + kSlack) + round.margin);
    }
  }
  // Whatever the boxes could not prove is tried in full.
  for (int i = 0; i < npending; ++i) {
    const int n = t_.pending[at(i)];
    distance_[at(n)] = nearest_by_trying_all(atoms_, n);
  }
}

// Takes the `count` atoms gathered in `atoms` as the atoms to search from: their box, the box of
// the targets among them (or of them all, when none is a target), and the margins for the size
// of their coordinates. Returns false when the coordinates are too large for the grid to help.
bool GridSearch::take_round(int count, const RoundAtoms& atoms, Round& round) const {
  round.queries = atoms.queries;
  const double largest = atoms.largest;
  round.spaced = atoms.ntargets > 0 ? atoms.targets : atoms.queries;
  round.nspaced = atoms.ntargets > 0 ? atoms.ntargets : count;
  // The grid only compares these atoms with images inside its box, which reaches at most about
  // 2 x 99 bohr beyond them; a target with such an image is within that and two cell-vector
  // sums of them. The bound is widened for the margins, which grow with it.
  const double largest_coordinate =
      (largest + 2.0 * vector_sum_ + 4.0 * kNoNeighbour) * (1.0 + kSlack);
  round.scale = 2.0 * largest_coordinate + 2.0 * vector_sum_;
  if (!(round.scale <= kLargestScale)) return false;
  round.margin = kRelativeMargin * round.scale + kTinyMargin;
  return true;
}

double GridSearch::first_width(const Round& round) const {
  const auto& v = atoms_.vectors;
  const double everything =
      search_radius(kNoNeighbour, round.margin) * (1.0 + kSlack) + round.margin;
  const double volume = std::fabs(v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                                  v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                                  v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]));
  double spacing = std::cbrt(volume / ntargets_);
  // A cell without volume: the spacing in the box the targets searched from fill.
  if (!(spacing > 0.0)) spacing = cell_size_for(round.spaced, round.nspaced, kTargetsPerCell);
  const double width = 1.5 * spacing;
  return width > 0.0 && width < everything ? width : everything;
}

Bounds GridSearch::pending_bounds(int npending) const {
  Bounds box;
  for (int i = 0; i < npending; ++i) box.take(atoms_.cart[at(t_.pending[at(i)])]);
  return box;
}

Unproven GridSearch::grid_pass(const Round& round, const Bounds& queries, double width,
                               int npending) {
  const Grid grid(queries, width, cell_size_for(round.spaced, round.nspaced, kTargetsPerCell),
                  round.scale, round.margin, t_.max_cells);
  // The pending atoms are among the finite ones: as many are all of them.
  const bool all_pending = npending == nfinite_;
  fill_slots(grid, atoms_, distance_, nfinite_, all_pending, t_);
  if (!all_pending)
    for (int i = 0; i < npending; ++i)
      t_.slots[at(t_.slot_of[at(t_.pending[at(i)])])].pending = true;
  place_images(grid, targets_, t_);
  // The atoms of a few consecutive cells along the last axis share one block of images.
  Unproven unproven;
  for (int i0 = 0; i0 < grid.dims[0]; ++i0)
    for (int i1 = 0; i1 < grid.dims[1]; ++i1)
      for (int i2 = 0; i2 < grid.dims[2]; i2 += kCellsPerBlock)
        search_cells(grid, t_,
                     {{i0, i1, i2}, {i0, i1, std::min(i2 + kCellsPerBlock, grid.dims[2]) - 1}},
                     unproven);
  for (int i = 0; i < nfinite_; ++i) distance_[at(t_.slots[at(i)].atom)] = t_.slots[at(i)].best;
  return unproven;
}

}  // namespace

bool nearest_on_grid(const CellAtoms& atoms, std::span<double> distance, Scratch& scratch) {
  SearchTables tables;
  if (!tables.borrow(scratch, atoms.count())) return false;
  GridSearch(atoms, distance, tables).run();
  return true;
}

}  // namespace lf::internal

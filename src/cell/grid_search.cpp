#include "cell/grid_search.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "cell/block_sweep.hpp"
#include "cell/neighbour_search.hpp"
#include "cell/trying_all.hpp"

namespace lf {
namespace {

constexpr int kTranslations = 125;  // -2..2 along each cell vector

std::size_t at(int i) {
  return static_cast<std::size_t>(i);
}

// How the fast search stays exact.
//
// Every image (atom m moved by translation t) that can matter is placed in a Cartesian grid by
// its coordinates P, computed in floating point. A candidate's distance is always computed as
// image_distance computes it; the grid only decides which candidates are not looked at. With S a
// bound on every coordinate and partial sum involved (twice the largest atom coordinate plus
// twice the largest components of the three cell vectors), P is within 3uS of the exact image and
// every difference in image_distance within 4uS of the exact one (u = 2^-53; the products of a
// cell vector with -2..2 are exact). So a candidate whose computed distance is below `best` has
// |P - p| < best (1 + 5u) + 13uS + 1e-150 (the last term for squares that underflow), p being
// the atom searched from. `radius` below is about a thousand times more generous than that. The
// cell index is monotone in the coordinate and the offsets in cells are compared with a slack
// far above their rounding, so no image within `radius` is passed over.
//
// Only the images inside the box G (the box of all atoms searched from, widened by W) are placed.
// An image left out has a coordinate more than W away from every atom searched from, so a search
// is complete when its radius does not exceed W; otherwise the atom is searched again with a box
// wide enough, and as the last resort by trying everything.
//
// The atoms of a few neighbouring cells are searched over the block of cells around them. A quick
// test in single precision over the whole block finds an image that is nearly the nearest, whose
// distance bounds the search, and a bound below the quick offsets of all the others. When that
// bound is beyond the reach of the best distance no other image of the block can be nearer;
// otherwise every image that passes the quick test at the reach has its distance computed. An
// image outside the block is at least the offset to the block's faces away, less the slack, so
// the result is proven when the reach stays inside the block (and inside W); otherwise the atom is
// searched outward, layer by layer.
//
// The minimum of the computed distances does not depend on the order in which they are met, and
// a NaN never replaces it, so any order of visiting gives the exhaustive search's value. An atom
// with a coordinate that is not finite gives a distance that is infinite or NaN with every other
// atom: it is neither searched from nor a target, and keeps 99.0.

constexpr double kRelativeMargin = 1.0e-12;
constexpr double kTinyMargin = 1.0e-140;
// Beyond this scale a rounding margin is no longer small against interatomic distances.
constexpr double kLargestScale = 1.0e200;
// Atoms whose coordinates exceed this many cell-vector sums lie far outside the cell.
constexpr double kCoreReach = 16.0;
constexpr int kTranslationBits = BlockImages::kSlotShift;  // 125 translation numbers
constexpr double kTargetsPerCell = 0.75;
constexpr int kCellsPerBlock = 4;
constexpr double kNone = std::numeric_limits<double>::infinity();

// The images in the grid, by grid cell, a column for each coordinate so that the quick test runs
// on several images at once. An image's offset from the grid's corner, in cells and single
// precision, serves only the quick rejection, whose reach is widened for that rounding. The
// columns have room for a few more entries than images, so that runs of images can be copied in
// whole groups.
constexpr int kGroup = BlockImages::kGroup;
struct ImageColumns {
  static constexpr std::size_t kCapacity = std::size_t{kMaxAtoms} * kTranslations + 2 * kGroup;
  std::array<float, kCapacity> x;
  std::array<float, kCapacity> y;
  std::array<float, kCapacity> z;
  std::array<std::uint32_t, kCapacity> code;  // slot << kTranslationBits | translation number
};

// A finite atom of the current grid. The slots of the targets come first, then those of the
// other atoms, each in the order of the grid's cells, so that the atoms searched one after the
// other, and the targets whose images fill one cell, lie close together in memory.
struct Slot {
  double best;  // the least distance found so far
  std::int32_t atom;
  // For a target, the cell of its own image, or one past the last when it lies outside the box.
  std::int32_t own_image_cell;
  bool target;   // not hydrogen
  bool pending;  // still to be searched from in this pass
};

struct Translation {
  int t[3];
  double product[3][3];  // [component r][vector k]: t[k] * cell_vectors[r][k]
  double shift[3];
};

template <typename T>
void copy_group(T* to, const T* from) {
  std::memcpy(to, from, BlockImages::kGroup * sizeof(T));
}

// A few atoms searched over one block together: each step is taken for all of them before the
// next, so that the processor overlaps their work, which in one search waits on each result in
// turn.
struct Batch {
  static constexpr int kSize = 8;
  int count = 0;
  std::array<int, kSize> slot;
  std::array<std::array<float, 3>, kSize> q;  // offsets in cells
  std::array<double, kSize> beyond;           // the least offset to an image outside the block
  std::array<double, kSize> best;
  std::array<SweepResult, kSize> sweep;
};

// The least and greatest of each coordinate of the finite points taken.
struct Bounds {
  double lo[3] = {kNone, kNone, kNone};
  double hi[3] = {-kNone, -kNone, -kNone};
  void take(const std::array<double, 3>& c) {
    for (int r = 0; r < 3; ++r) {
      lo[r] = std::min(lo[r], c[static_cast<std::size_t>(r)]);
      hi[r] = std::max(hi[r], c[static_cast<std::size_t>(r)]);
    }
  }
};

struct IndexBox {
  int lo[3];
  int hi[3];
};

// Every table the search needs, sized for the largest cell: allocated once per search, never
// grown, and only as much of each touched as the cell needs.
struct SearchTables {
  static constexpr std::size_t kMaxCells = std::size_t{1} << 20;

  std::array<std::int32_t, kMaxAtoms> finite;    // the atoms with finite coordinates
  std::array<std::int32_t, kMaxAtoms> core;      // finite atoms near the cell
  std::array<std::int32_t, kMaxAtoms> pending;   // those still to be searched from
  std::array<std::int32_t, kMaxAtoms> outliers;  // finite atoms far outside the cell
  std::array<std::int32_t, kMaxAtoms> finite_cell;
  std::array<std::int32_t, kMaxAtoms> slot_of;  // by atom number
  std::array<Slot, kMaxAtoms> slots;
  std::array<std::array<double, 3>, kMaxAtoms> position;  // each slot's Cartesian coordinates
  std::array<Translation, kTranslations> translations;
  BlockImages block;
  Batch batch;
  // Where each cell's images begin, and its slots: the targets' in the first half, the other
  // atoms' in the second.
  std::array<std::int32_t, kMaxCells + 1> image_start;
  std::array<std::int32_t, 2 * kMaxCells + 1> slot_start;
  ImageColumns images;
};

class FastSearch {
 public:
  FastSearch(ConversionState& s, SearchTables& t) : s_(s), t_(t) {}
  void run();

 private:
  bool prepare();
  void search_round(int count);
  double first_width() const;
  bool take_queries(int count);
  void make_translations();
  // One search from the pending atoms over the images in the box widened by `width`. The atoms
  // whose result it cannot prove stay pending; returns how many, and in `needed` the width that
  // would prove them.
  int grid_pass(double width, int npending, double& needed);
  void set_grid(double width);
  double target_cell_size() const;
  void fill_slots();
  template <typename Action>
  void for_each_moved_image(Action&& action);
  void place_images();
  void place_image(const double* p, int cell, int slot, int translation);
  bool inside_grid(const double* p) const {
    bool inside = true;
    for (int r = 0; r < 3; ++r) inside = inside & (p[r] >= grid_lo_[r]) & (p[r] <= grid_hi_[r]);
    return inside;
  }
  void search_cells(const IndexBox& cells, int& left, double& needed);
  bool gather_block(const IndexBox& cells);
  void copy_images(std::int32_t from, int to);
  // Sets q_, for a search without a block.
  void set_offsets();
  void search_batch(int& left, double& needed);
  void try_others_within(int i);
  void leave_pending(int slot, int& left, double& needed);
  bool search_alone(int slot);
  bool search_outward();
  void visit(const IndexBox& box, const IndexBox& skip);
  void scan(int first_cell, int last_cell);
  void set_reach();
  float reach_squared(double best) const;
  double distance_from(int slot, std::uint32_t code) const;

  double radius(double best) const { return best * (1.0 + kRelativeMargin) + margin_; }
  // Clamped to the grid; monotone in x. A NaN would give 0.
  int cell_index(int r, double x) const {
    const double c = (x - grid_lo_[r]) * inverse_cell_;
    return static_cast<int>(std::min(std::max(0.0, c), last_cell_[r]));
  }
  int flat_cell(int i0, int i1, int i2) const { return (i0 * dims_[1] + i1) * dims_[2] + i2; }
  int cell_of(const double* p) const {
    return flat_cell(cell_index(0, p[0]), cell_index(1, p[1]), cell_index(2, p[2]));
  }
  static void image_of(const double* c, const Translation& tr, double* p) {
    for (int r = 0; r < 3; ++r)
      p[r] = ((c[r] + tr.product[r][0]) + tr.product[r][1]) + tr.product[r][2];
  }

  ConversionState& s_;
  SearchTables& t_;
  int nfinite_ = 0;
  int ncore_ = 0;
  int noutliers_ = 0;
  int ntargets_ = 0;
  int spaced_ = 0;  // how many atoms the cells are sized for
  int ntranslations_ = 0;
  int ntarget_slots_ = 0;
  // The translation whose products are all zero: it leaves every atom where it is.
  int identity_ = 0;
  double scale_ = 0.0;
  double margin_ = 0.0;
  double query_lo_[3] = {}, query_hi_[3] = {};
  double target_lo_[3] = {}, target_hi_[3] = {};
  // The box the cells are sized by: that of the targets searched from, or of all of them.
  double spaced_lo_[3] = {}, spaced_hi_[3] = {};
  double vector_sum_ = 0.0;
  // The current pass: its box and grid, the reach it can prove, its margins.
  double grid_lo_[3] = {}, grid_hi_[3] = {};
  double inverse_cell_ = 1.0;
  int dims_[3] = {1, 1, 1};
  double last_cell_[3] = {};  // dims_ - 1
  double provable_ = 0.0;
  double pass_margin_ = 0.0;
  double offset_slack_ = 0.0;  // in cells
  // The current search.
  int slot_ = 0;
  const double* p_ = nullptr;
  float q_[3] = {};
  bool from_target_ = false;
  double best_ = kNoNeighbour;
  float reach_squared_ = 0.0f;  // in cells squared, widened for the single precision
  // The offsets, along each axis, of the faces of the gathered block beyond which the grid goes
  // on (infinite where it does not).
  double edge_below_[3] = {}, edge_above_[3] = {};
};

void FastSearch::run() {
  if (!prepare()) return;
  // The atoms near the cell, then those far outside it, each over a grid of its own: a grid over
  // both would stretch over empty space.
  std::copy_n(t_.core.begin(), ncore_, t_.pending.begin());
  search_round(ncore_);
  std::copy_n(t_.outliers.begin(), noutliers_, t_.pending.begin());
  search_round(noutliers_);
}

// Searches from the first `count` atoms in the pending list.
void FastSearch::search_round(int count) {
  if (count == 0) return;
  int npending = count;
  if (take_queries(count)) {
    // First pass: a box a little wider than the typical spacing of the targets proves nearly
    // every atom of an ordinary structure.
    double width = first_width();
    for (int pass = 0; pass < 2 && npending > 0; ++pass) {
      double needed = 0.0;
      npending = grid_pass(width, npending, needed);
      // The atoms left over get a box wide enough for their present best distance.
      width = std::max(width, needed * (1.0 + 1.0e-9) + margin_);
    }
  }
  // Whatever the boxes could not prove is tried in full.
  for (int i = 0; i < npending; ++i) {
    const int n = t_.pending[at(i)];
    s_.hd[at(n)] = nearest_by_trying_all(s_, n);
  }
}

double FastSearch::first_width() const {
  const auto& v = s_.cell_vectors;
  const double everything = radius(kNoNeighbour) * (1.0 + 1.0e-9) + margin_;
  const double volume = std::fabs(v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                                  v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                                  v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]));
  double spacing = std::cbrt(volume / ntargets_);
  // A cell without volume: the spacing in the box the targets searched from fill.
  if (!(spacing > 0.0)) spacing = target_cell_size();
  const double width = 1.5 * spacing;
  return width > 0.0 && width < everything ? width : everything;
}

// Sets every hd to 99.0 and lists the finite atoms, those near the cell and those far outside it.
// Returns false when nothing is left to search.
bool FastSearch::prepare() {
  const auto& v = s_.cell_vectors;
  const int natoms = s_.natoms;
  for (int n = 0; n < natoms; ++n) s_.hd[at(n)] = kNoNeighbour;

  // A cell vector component that is not finite makes one component of every difference NaN
  // (0 times infinity is NaN too): no distance ever compares less than 99.0.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(v[r][k])) return false;

  vector_sum_ = 0.0;
  for (int k = 0; k < 3; ++k)
    vector_sum_ += std::max({std::fabs(v[0][k]), std::fabs(v[1][k]), std::fabs(v[2][k])});
  // Atoms far outside the cell have a coordinate the wrapping could not bring back.
  const double core_limit = kCoreReach * (vector_sum_ + 1.0);
  Bounds targets;
  for (int n = 0; n < natoms; ++n) {
    const auto& c = s_.cart[at(n)];
    if (!(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]))) continue;
    t_.finite[at(nfinite_++)] = n;
    if (!is_hydrogen(s_.atom_symbol[at(n)])) {
      targets.take(c);
      ++ntargets_;
    }
    const double size = std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
    if (size <= core_limit)
      t_.core[at(ncore_++)] = n;
    else
      t_.outliers[at(noutliers_++)] = n;
  }
  for (int r = 0; r < 3; ++r) {
    target_lo_[r] = targets.lo[r];
    target_hi_[r] = targets.hi[r];
  }
  if (ntargets_ == 0) return false;
  make_translations();
  return true;
}

// Takes the first `count` pending atoms as the atoms to search from: their box, the box of the
// targets among them (or of them all, when none is a target), and the margins for the size of
// their coordinates. Returns false when the coordinates are too large for the grid to help.
bool FastSearch::take_queries(int count) {
  Bounds queries, query_targets;
  double largest = 0.0;
  int nquery_targets = 0;
  for (int i = 0; i < count; ++i) {
    const int n = t_.pending[at(i)];
    const auto& c = s_.cart[at(n)];
    queries.take(c);
    largest = std::max({largest, std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
    if (is_hydrogen(s_.atom_symbol[at(n)])) continue;
    query_targets.take(c);
    ++nquery_targets;
  }
  const Bounds& sizing = nquery_targets > 0 ? query_targets : queries;
  spaced_ = nquery_targets > 0 ? nquery_targets : count;
  for (int r = 0; r < 3; ++r) {
    query_lo_[r] = queries.lo[r];
    query_hi_[r] = queries.hi[r];
    spaced_lo_[r] = sizing.lo[r];
    spaced_hi_[r] = sizing.hi[r];
  }
  // The grid only compares these atoms with images inside its box, which reaches at most about
  // 2 x 99 bohr beyond them; a target with such an image is within that and two cell-vector
  // sums of them. The bound is widened for the margins, which grow with it.
  const double largest_coordinate =
      (largest + 2.0 * vector_sum_ + 4.0 * kNoNeighbour) * (1.0 + 1.0e-9);
  scale_ = 2.0 * largest_coordinate + 2.0 * vector_sum_;
  if (!(scale_ <= kLargestScale)) return false;
  margin_ = kRelativeMargin * scale_ + kTinyMargin;
  return true;
}

// Products of a cell vector with -2..2 are exact, so two translations give the same nine
// products only when they differ in the multiples of a cell vector that is zero; they then give
// the same distance for every pair of atoms (the differences can differ only in the sign of a
// zero), and one value of each such multiple is kept.
void FastSearch::make_translations() {
  const auto& v = s_.cell_vectors;
  int last[3];
  for (int k = 0; k < 3; ++k) last[k] = v[0][k] == 0.0 && v[1][k] == 0.0 && v[2][k] == 0.0 ? -2 : 2;
  for (int t1 = -2; t1 <= last[0]; ++t1)
    for (int t2 = -2; t2 <= last[1]; ++t2)
      for (int t3 = -2; t3 <= last[2]; ++t3) {
        Translation& tr = t_.translations[at(ntranslations_++)];
        tr.t[0] = t1;
        tr.t[1] = t2;
        tr.t[2] = t3;
        for (int r = 0; r < 3; ++r) {
          for (int k = 0; k < 3; ++k) tr.product[r][k] = tr.t[k] * v[r][k];
          tr.shift[r] = (tr.product[r][0] + tr.product[r][1]) + tr.product[r][2];
        }
        bool moves = false;
        for (int r = 0; r < 3; ++r)
          for (int k = 0; k < 3; ++k) moves = moves || tr.product[r][k] != 0.0;
        if (!moves) identity_ = ntranslations_ - 1;
      }
}

int FastSearch::grid_pass(double width, int npending, double& needed) {
  set_grid(width);
  fill_slots();
  for (int i = 0; i < npending; ++i) t_.slots[at(t_.slot_of[at(t_.pending[at(i)])])].pending = true;
  place_images();
  // The atoms of a few consecutive cells along the last axis share one block of images: the
  // cells around them.
  int left = 0;
  for (int i0 = 0; i0 < dims_[0]; ++i0)
    for (int i1 = 0; i1 < dims_[1]; ++i1)
      for (int i2 = 0; i2 < dims_[2]; i2 += kCellsPerBlock)
        search_cells({{i0, i1, i2}, {i0, i1, std::min(i2 + kCellsPerBlock, dims_[2]) - 1}}, left,
                     needed);
  for (int i = 0; i < nfinite_; ++i) s_.hd[at(t_.slots[at(i)].atom)] = t_.slots[at(i)].best;
  return left;
}

void FastSearch::set_grid(double width) {
  provable_ = 2.0 * radius(kNoNeighbour);
  double extent[3];
  for (int r = 0; r < 3; ++r) {
    grid_lo_[r] = query_lo_[r] - width;
    grid_hi_[r] = query_hi_[r] + width;
    extent[r] = grid_hi_[r] - grid_lo_[r];
    provable_ = std::min({provable_, query_lo_[r] - grid_lo_[r], grid_hi_[r] - query_hi_[r]});
  }
  provable_ *= 1.0 - kRelativeMargin;
  pass_margin_ = kRelativeMargin * (2.0 * scale_ + 2.0 * width) + kTinyMargin;

  // A search to the full reach of the box should not meet more than a few thousand cells.
  double cell = std::max(target_cell_size(), provable_ / 8.0);
  for (int r = 0; r < 3; ++r) cell = std::max(cell, extent[r] * 1.0e-6);
  if (!(cell > 0.0)) cell = 1.0;
  constexpr auto kMaxCells = static_cast<double>(SearchTables::kMaxCells);
  double dims[3];
  for (;;) {
    double total = 1.0;
    for (int r = 0; r < 3; ++r) {
      dims[r] = std::max(1.0, std::ceil(extent[r] / cell));
      total *= dims[r];
    }
    if (total <= kMaxCells) break;
    cell *= 1.01 * std::cbrt(total / kMaxCells);
  }
  for (int r = 0; r < 3; ++r) {
    dims_[r] = static_cast<int>(dims[r]);
    last_cell_[r] = dims[r] - 1.0;
  }
  inverse_cell_ = 1.0 / cell;
  // Offsets are below the cell counts; single precision rounds each to 2^-24 of that, and the
  // differences and squares of the quick rejection add a few more such roundings.
  const double largest_dims = std::max({dims[0], dims[1], dims[2]}) + 1.0;
  offset_slack_ = 8.0 * 0x1.0p-24 * largest_dims + 1.0e-15;
}

// The cell edge that gives about kTargetsPerCell targets to a cell of the box they fill, taking
// the box as flat or thin when it is so.
double FastSearch::target_cell_size() const {
  double e[3];
  for (int r = 0; r < 3; ++r) e[r] = spaced_hi_[r] - spaced_lo_[r];
  std::sort(e, e + 3, [](double a, double b) { return a > b; });
  const double share = kTargetsPerCell / spaced_;
  double cell = std::cbrt(share * e[0] * e[1] * e[2]);
  if (cell > e[2]) cell = std::sqrt(share * e[0] * e[1]);
  if (cell > e[1]) cell = share * e[0];
  if (cell > e[0]) cell = 0.0;
  return cell;
}

// Sorts the finite atoms into slots by grid cell, the targets before all the others.
void FastSearch::fill_slots() {
  const int ncells = dims_[0] * dims_[1] * dims_[2];
  std::fill_n(t_.slot_start.begin(), 2 * ncells + 1, 0);
  // The images under the identity are the targets themselves, in their own cells: they are
  // counted here.
  std::fill_n(t_.image_start.begin(), ncells + 1, 0);
  for (int i = 0; i < nfinite_; ++i) {
    const int n = t_.finite[at(i)];
    const double* p = s_.cart[at(n)].data();
    const int cell = cell_of(p);
    const bool target = !is_hydrogen(s_.atom_symbol[at(n)]);
    t_.image_start[at(cell + 1)] += target && inside_grid(p);
    const int c = target ? cell : cell + ncells;
    t_.finite_cell[at(i)] = c;
    ++t_.slot_start[at(c + 1)];
  }
  for (int c = 0; c < 2 * ncells; ++c) t_.slot_start[at(c + 1)] += t_.slot_start[at(c)];
  ntarget_slots_ = t_.slot_start[at(ncells)];
  // Each cell's start runs up to the next cell's while the atoms are placed, and is set back
  // afterwards.
  for (int i = 0; i < nfinite_; ++i) {
    const int n = t_.finite[at(i)];
    const int c = t_.finite_cell[at(i)];
    const int k = t_.slot_start[at(c)]++;
    Slot& slot = t_.slots[at(k)];
    t_.position[at(k)] = s_.cart[at(n)];
    slot.best = s_.hd[at(n)];
    slot.atom = n;
    slot.own_image_cell = c < ncells && inside_grid(s_.cart[at(n)].data()) ? c : ncells;
    slot.target = c < ncells;
    slot.pending = false;
    t_.slot_of[at(n)] = k;
  }
  for (int c = 2 * ncells; c > 0; --c) t_.slot_start[at(c)] = t_.slot_start[at(c - 1)];
  t_.slot_start[0] = 0;
}

// Calls action(P, slot, translation number) for every image inside the grid's box under a
// translation other than the identity. For each translation only the targets in the cells that
// the box, moved back by the translation, covers are tried.
template <typename Action>
void FastSearch::for_each_moved_image(Action&& action) {
  for (int ti = 0; ti < ntranslations_; ++ti) {
    if (ti == identity_) continue;
    const Translation& tr = t_.translations[at(ti)];
    bool apart = false;
    for (int r = 0; r < 3; ++r)
      apart = apart || target_hi_[r] + tr.shift[r] + pass_margin_ < grid_lo_[r] ||
              target_lo_[r] + tr.shift[r] - pass_margin_ > grid_hi_[r];
    if (apart) continue;
    IndexBox from;
    for (int r = 0; r < 3; ++r) {
      from.lo[r] = cell_index(r, (grid_lo_[r] - tr.shift[r]) - pass_margin_);
      from.hi[r] = cell_index(r, (grid_hi_[r] - tr.shift[r]) + pass_margin_);
    }
    for (int i0 = from.lo[0]; i0 <= from.hi[0]; ++i0)
      for (int i1 = from.lo[1]; i1 <= from.hi[1]; ++i1) {
        const int end = t_.slot_start[at(flat_cell(i0, i1, from.hi[2]) + 1)];
        for (int k = t_.slot_start[at(flat_cell(i0, i1, from.lo[2]))]; k < end; ++k) {
          double p[3];
          image_of(t_.position[at(k)].data(), tr, p);
          action(p, k, ti);
        }
      }
  }
}

// The images under the identity, counted with the slots, are placed in slot order, which is the
// order of the cells.
void FastSearch::place_images() {
  const int ncells = dims_[0] * dims_[1] * dims_[2];
  for_each_moved_image(
      [this](const double* p, int, int) { t_.image_start[at(cell_of(p) + 1)] += inside_grid(p); });
  for (int c = 0; c < ncells; ++c) t_.image_start[at(c + 1)] += t_.image_start[at(c)];
  // Each cell's start runs up to the next cell's while the images are placed, and is set back
  // afterwards. An image outside the box is written after the last image, where nothing reads
  // it.
  for (int k = 0; k < ntarget_slots_; ++k)
    place_image(t_.position[at(k)].data(), t_.slots[at(k)].own_image_cell, k, identity_);
  for_each_moved_image([this, ncells](const double* p, int k, int ti) {
    place_image(p, inside_grid(p) ? cell_of(p) : ncells, k, ti);
  });
  // Runs of images are copied in whole groups, which may reach past the last image.
  for (int g = 0; g < 2 * kGroup; ++g) {
    const std::size_t i = at(t_.image_start[at(ncells - 1)] + g);
    t_.images.x[i] = t_.images.y[i] = t_.images.z[i] = kFarOffset;
    t_.images.code[i] = 0;
  }
  for (int c = ncells; c > 0; --c) t_.image_start[at(c)] = t_.image_start[at(c - 1)];
  t_.image_start[0] = 0;
}

// Copies a group of images from the grid's columns into the block.
void FastSearch::copy_images(std::int32_t from, int to) {
  BlockImages& block = t_.block;
  const ImageColumns& images = t_.images;
  copy_group(&block.x[at(to)], &images.x[at(from)]);
  copy_group(&block.y[at(to)], &images.y[at(from)]);
  copy_group(&block.z[at(to)], &images.z[at(from)]);
  copy_group(&block.code[at(to)], &images.code[at(from)]);
}

void FastSearch::place_image(const double* p, int cell, int slot, int translation) {
  const std::size_t i = at(t_.image_start[at(cell)]++);
  t_.images.x[i] = static_cast<float>((p[0] - grid_lo_[0]) * inverse_cell_);
  t_.images.y[i] = static_cast<float>((p[1] - grid_lo_[1]) * inverse_cell_);
  t_.images.z[i] = static_cast<float>((p[2] - grid_lo_[2]) * inverse_cell_);
  t_.images.code[i] = static_cast<std::uint32_t>(slot) << kTranslationBits |
                      static_cast<std::uint32_t>(translation);
}

// Searches from the pending atoms of a run of cells along the last axis: the targets, then the
// other atoms, their slots being in the order of the cells in each half.
void FastSearch::search_cells(const IndexBox& cells, int& left, double& needed) {
  const int ncells = dims_[0] * dims_[1] * dims_[2];
  const int row = flat_cell(cells.lo[0], cells.lo[1], 0);
  Batch& batch = t_.batch;
  batch.count = 0;
  enum { kNotYet, kGathered, kTooCrowded } block = kNotYet;
  for (int half = 0; half < 2; ++half) {
    const int base = row + half * ncells;
    const int end_slot = t_.slot_start[at(base + cells.hi[2] + 1)];
    for (int i = t_.slot_start[at(base + cells.lo[2])]; i < end_slot; ++i) {
      if (!t_.slots[at(i)].pending) continue;
      if (block == kNotYet) {
        IndexBox around = cells;
        for (int r = 0; r < 3; ++r) {
          --around.lo[r];
          ++around.hi[r];
        }
        block = gather_block(around) ? kGathered : kTooCrowded;
      }
      if (block == kTooCrowded) {
        // Too many images to gather: these atoms are searched one by one.
        if (!search_alone(i)) leave_pending(i, left, needed);
        continue;
      }
      batch.slot[at(batch.count++)] = i;
      if (batch.count == Batch::kSize) search_batch(left, needed);
    }
  }
  if (batch.count > 0) search_batch(left, needed);
}

// Gathers the images of the cells of the box (clipped to the grid) into one run, so that each atom
// searched over it can test them all in one sweep. Returns false when they do not fit.
bool FastSearch::gather_block(const IndexBox& cells) {
  int lo[3], hi[3];
  for (int r = 0; r < 3; ++r) {
    lo[r] = std::max(cells.lo[r], 0);
    hi[r] = std::min(cells.hi[r], dims_[r] - 1);
    // Where the grid goes on past the block, an image there is at least this far in offset.
    edge_below_[r] = lo[r] > 0 ? lo[r] + offset_slack_ : -kNone;
    edge_above_[r] = hi[r] < dims_[r] - 1 ? (hi[r] + 1) - offset_slack_ : kNone;
  }
  BlockImages& block = t_.block;
  int count = 0;
  for (int i0 = lo[0]; i0 <= hi[0]; ++i0)
    for (int i1 = lo[1]; i1 <= hi[1]; ++i1) {
      // The cells along the last axis are consecutive, and so are their images. They are copied
      // in whole groups, each run from the start of a group, so that the sweeps read back whole
      // stores. A group may take images beyond the run, from other cells or far ones: they are
      // images all the same, and testing them changes no result.
      const std::int32_t first = t_.image_start[at(flat_cell(i0, i1, lo[2]))];
      const std::int32_t length = t_.image_start[at(flat_cell(i0, i1, hi[2]) + 1)] - first;
      if (length > BlockImages::kCapacity - 3 * kGroup - count) return false;
      // Most runs fit two groups, which are copied without a test.
      copy_images(first, count);
      copy_images(first + kGroup, count + kGroup);
      for (std::int32_t k = 2 * kGroup; k < length; k += kGroup) copy_images(first + k, count + k);
      count += length;
    }
  // The last group is completed with images too far to pass any test.
  for (int g = 0; g < kGroup; ++g) {
    block.x[at(count + g)] = kFarOffset;
    block.y[at(count + g)] = kFarOffset;
    block.z[at(count + g)] = kFarOffset;
    block.code[at(count + g)] = 0;
  }
  block.count = count;
  return true;
}

void FastSearch::set_offsets() {
  for (int r = 0; r < 3; ++r) q_[r] = static_cast<float>((p_[r] - grid_lo_[r]) * inverse_cell_);
}

// Searches the block gathered around the cells of the batch's atoms. Most atoms are settled
// there; the others are searched further outward, and those still unproven are left pending.
void FastSearch::search_batch(int& left, double& needed) {
  Batch& b = t_.batch;
  const BlockImages& block = t_.block;
  for (int i = 0; i < b.count; ++i) {
    const int slot = b.slot[at(i)];
    const double* p = t_.position[at(slot)].data();
    double beyond = kNone;
    for (int r = 0; r < 3; ++r) {
      const double offset = (p[r] - grid_lo_[r]) * inverse_cell_;
      b.q[at(i)][at(r)] = static_cast<float>(offset);
      beyond = std::min({beyond, offset - edge_below_[r], edge_above_[r] - offset});
    }
    b.beyond[at(i)] = beyond;
    b.best[at(i)] = t_.slots[at(slot)].best;
    b.sweep[at(i)] = b.best[at(i)] > 0.0
                         ? sweep_block(block, b.q[at(i)].data(), static_cast<std::uint32_t>(slot))
                         : SweepResult{};
  }
  for (int i = 0; i < b.count; ++i) {
    const int slot = b.slot[at(i)];
    const SweepResult& sweep = b.sweep[at(i)];
    double& best = b.best[at(i)];
    if (sweep.nearest >= 0) {
      const double d = distance_from(slot, block.code[at(sweep.nearest)]);
      if (d < best) best = d;
      // Usually no other image is within the reach of the best distance.
      if (best > 0.0 && sweep.others_from <= std::bit_cast<std::int32_t>(reach_squared(best)))
        try_others_within(i);
    }
    const double reach = radius(best);
    if (best == 0.0 ||
        (reach * inverse_cell_ * (1.0 + 1.0e-9) < b.beyond[at(i)] && reach <= provable_)) {
      t_.slots[at(slot)].best = best;
      continue;
    }
    slot_ = slot;
    p_ = t_.position[at(slot)].data();
    from_target_ = t_.slots[at(slot)].target;
    best_ = best;
    for (int r = 0; r < 3; ++r) q_[r] = b.q[at(i)][at(r)];
    set_reach();
    if (!search_outward()) leave_pending(slot, left, needed);
  }
  b.count = 0;
}

// Computes the distances of the images other than the nearly nearest one whose quick offsets are
// within the reach of the best distance.
void FastSearch::try_others_within(int i) {
  Batch& b = t_.batch;
  const BlockImages& block = t_.block;
  const int nearest = b.sweep[at(i)].nearest;
  const int slot = b.slot[at(i)];
  const float* q = b.q[at(i)].data();
  double& best = b.best[at(i)];
  float reach = reach_squared(best);
  for (int j = 0; j < block.count; ++j) {
    const std::uint32_t code = block.code[at(j)];
    if (j == nearest || static_cast<int>(code >> kTranslationBits) == slot ||
        quick_square(block, j, q) > reach)
      continue;
    const double d = distance_from(slot, code);
    if (d < best) {
      best = d;
      if (best == 0.0) return;
      reach = reach_squared(best);
    }
  }
}

void FastSearch::leave_pending(int slot, int& left, double& needed) {
  t_.pending[at(left++)] = t_.slots[at(slot)].atom;
  needed = std::max(needed, radius(t_.slots[at(slot)].best));
}

// Searches outward from the atom's own cell alone, for a crowd of images too large to gather.
bool FastSearch::search_alone(int slot) {
  const Slot& me = t_.slots[at(slot)];
  slot_ = slot;
  p_ = t_.position[at(slot)].data();
  from_target_ = me.target;
  best_ = me.best;
  if (best_ == 0.0) return true;
  set_offsets();
  set_reach();
  return search_outward();
}

// Searches outward from the atom's own cell, one layer at a time and only on the sides where
// the reach of the best distance so far goes past the cells already seen.
bool FastSearch::search_outward() {
  IndexBox seen;
  for (int r = 0; r < 3; ++r) seen.lo[r] = seen.hi[r] = cell_index(r, p_[r]);
  visit(seen, IndexBox{{1, 1, 1}, {0, 0, 0}});
  while (best_ > 0.0) {
    // Beyond the provable reach nothing found could settle the result.
    const double reach = std::min(radius(best_), provable_);
    IndexBox next = seen;
    bool grows = false;
    for (int r = 0; r < 3; ++r) {
      if (cell_index(r, p_[r] - reach) < seen.lo[r]) {
        next.lo[r] = seen.lo[r] - 1;
        grows = true;
      }
      if (cell_index(r, p_[r] + reach) > seen.hi[r]) {
        next.hi[r] = seen.hi[r] + 1;
        grows = true;
      }
    }
    if (!grows) break;
    visit(next, seen);
    seen = next;
  }
  t_.slots[at(slot_)].best = best_;
  return best_ == 0.0 || radius(best_) <= provable_;
}

void FastSearch::set_reach() {
  reach_squared_ = reach_squared(best_);
}

// The squared offset, in cells and single precision, that an image at the given distance may
// have in the quick test: the reach of the distance, widened for the rounding of the offsets.
float FastSearch::reach_squared(double best) const {
  const double reach = (radius(best) * inverse_cell_ + offset_slack_) * (1.0 + 1.0e-6);
  return static_cast<float>(reach * reach);
}

// Visits the cells of `box` that are not in `skip`.
void FastSearch::visit(const IndexBox& box, const IndexBox& skip) {
  for (int i0 = box.lo[0]; i0 <= box.hi[0]; ++i0) {
    const bool in0 = i0 >= skip.lo[0] && i0 <= skip.hi[0];
    for (int i1 = box.lo[1]; i1 <= box.hi[1]; ++i1) {
      // The cells along the last axis are consecutive: one or two runs of them.
      const int row = flat_cell(i0, i1, 0);
      if (in0 && i1 >= skip.lo[1] && i1 <= skip.hi[1]) {
        if (box.lo[2] < skip.lo[2]) scan(row + box.lo[2], row + skip.lo[2] - 1);
        if (box.hi[2] > skip.hi[2]) scan(row + skip.hi[2] + 1, row + box.hi[2]);
      } else {
        scan(row + box.lo[2], row + box.hi[2]);
      }
    }
  }
}

// The distance of an image from a slot's atom as image_distance computes it, from the target's
// coordinates: the products of the translation with the cell vectors are the same numbers,
// taken from the table.
double FastSearch::distance_from(int slot, std::uint32_t code) const {
  const double* a = t_.position[at(slot)].data();
  const double* b = t_.position[code >> kTranslationBits].data();
  const Translation& tr = t_.translations[code & ((1u << kTranslationBits) - 1)];
  double e[3];
  for (int r = 0; r < 3; ++r)
    e[r] = (((b[r] - a[r]) + tr.product[r][0]) + tr.product[r][1]) + tr.product[r][2];
  return std::sqrt(((0.0 + e[0] * e[0]) + e[1] * e[1]) + e[2] * e[2]);
}

// The images of a run of consecutive cells. A distance found from a target also bounds the
// other atom's own search: the distance from m to n's image under -t is the same number (every
// step of image_distance is negated exactly).
void FastSearch::scan(int first_cell, int last_cell) {
  const std::int32_t end = t_.image_start[at(last_cell + 1)];
  const float q0 = q_[0], q1 = q_[1], q2 = q_[2];
  for (std::int32_t i = t_.image_start[at(first_cell)]; i < end; ++i) {
    const float dx = t_.images.x[at(i)] - q0;
    const float dy = t_.images.y[at(i)] - q1;
    const float dz = t_.images.z[at(i)] - q2;
    if (dx * dx + dy * dy + dz * dz > reach_squared_) continue;
    const std::uint32_t code = t_.images.code[at(i)];
    const int k = static_cast<int>(code >> kTranslationBits);
    if (k == slot_) continue;
    Slot& other = t_.slots[at(k)];
    const double d = distance_from(slot_, code);
    if (from_target_ && d < other.best) other.best = d;
    if (d < best_) {
      best_ = d;
      set_reach();
      if (best_ == 0.0) return;  // nothing is nearer
    }
  }
}

}  // namespace

bool nearest_on_grid(ConversionState& s) {
  // Left uninitialised: only the parts a cell needs are written, and read after being written.
  std::unique_ptr<SearchTables> tables(new (std::nothrow) SearchTables);
  if (tables == nullptr) return false;
  FastSearch(s, *tables).run();
  return true;
}

}  // namespace lf

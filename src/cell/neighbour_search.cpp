#include "cell/neighbour_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

namespace lf {
namespace {

constexpr double kNoNeighbour = 99.0;
constexpr int kTranslations = 125;  // -2..2 along each cell vector

bool is_hydrogen(const Symbol& symbol) {
  return symbol.chars[0] == 'H' && symbol.chars[1] == ' ';
}

std::size_t at(int i) {
  return static_cast<std::size_t>(i);
}

// Whether no translation can bring atom b's image nearer to atom a than `best`: some
// component of the difference exceeds what the translations can take away from it, by more than
// the rounding of the distance's own sums (a few units in the last place of the largest
// magnitude involved) could make up.
bool beyond_reach(const std::array<double, 3>& a, const std::array<double, 3>& b,
                  const double* shift_reach, double best) {
  for (int r = 0; r < 3; ++r) {
    const double gap = std::fabs(b[at(r)] - a[at(r)]) - shift_reach[r];
    const double slack = 1.0e-9 * ((std::fabs(a[at(r)]) + std::fabs(b[at(r)])) + shift_reach[r]);
    if (gap - slack > best * (1.0 + 1.0e-9) + 1.0e-140) return true;
  }
  return false;
}

// The nearest distance for one atom by trying every translation and every other atom, passing
// over the atoms that no translation can bring near. The minimum does not depend on the order
// in which the distances are met.
double nearest_by_trying_all(const ConversionState& s, int n) {
  const auto& v = s.cell_vectors;
  double shift_reach[3];
  for (int r = 0; r < 3; ++r)
    shift_reach[r] = 2.0 * ((std::fabs(v[r][0]) + std::fabs(v[r][1])) + std::fabs(v[r][2]));
  const auto& a = s.cart[at(n)];
  double best = kNoNeighbour;
  for (int m = 0; m < s.natoms; ++m) {
    if (m == n || is_hydrogen(s.atom_symbol[at(m)])) continue;
    if (beyond_reach(a, s.cart[at(m)], shift_reach, best)) continue;
    for (int t1 = -2; t1 <= 2; ++t1)
      for (int t2 = -2; t2 <= 2; ++t2)
        for (int t3 = -2; t3 <= 2; ++t3) {
          const double d = image_distance(s, n, m, t1, t2, t3);
          if (d < best) best = d;
        }
  }
  return best;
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
constexpr int kTranslationBits = 7;  // 125 translation numbers
constexpr double kTargetsPerCell = 1.5;
constexpr double kNone = std::numeric_limits<double>::infinity();

// An image in the grid. Its offset from the grid's corner, in cells and single precision, serves
// only the quick rejection, whose reach is widened for that rounding.
struct ImagePoint {
  float offset[3];
  std::uint32_t code;  // slot << kTranslationBits | translation number
};

// A finite atom of the current grid. Slots are in the order of the grid's cells, so that the
// atoms met in one search lie close together in memory.
struct Slot {
  double p[3];  // the atom's Cartesian coordinates
  double best;  // the least distance found so far
  std::int32_t atom;
  bool target;   // not hydrogen
  bool pending;  // still to be searched from in this pass
};

struct CellStart {
  std::int32_t images;
  std::int32_t slots;
};

struct Translation {
  int t[3];
  double product[3][3];  // [component r][vector k]: t[k] * cell_vectors[r][k]
  double shift[3];
};

struct IndexBox {
  int lo[3];
  int hi[3];
};

// Every table the search needs, sized for the largest cell: allocated once per search, never
// grown, and only as much of each touched as the cell needs.
struct SearchTables {
  static constexpr std::size_t kMaxImages = std::size_t{kMaxAtoms} * kTranslations;
  static constexpr std::size_t kMaxCells = std::size_t{1} << 20;

  std::array<std::int32_t, kMaxAtoms> finite;    // the atoms with finite coordinates
  std::array<std::int32_t, kMaxAtoms> pending;   // those still to be searched from
  std::array<std::int32_t, kMaxAtoms> outliers;  // finite atoms far outside the cell
  std::array<std::int32_t, kMaxAtoms> finite_cell;
  std::array<std::int32_t, kMaxAtoms> slot_of;  // by atom number
  std::array<Slot, kMaxAtoms> slots;
  std::array<Translation, kTranslations> translations;
  std::array<CellStart, kMaxCells + 1> starts;
  std::array<ImagePoint, kMaxImages> points;  // by grid cell
};

class FastSearch {
 public:
  FastSearch(ConversionState& s, SearchTables& t) : s_(s), t_(t) {}
  void run();

 private:
  bool prepare();
  void make_translations();
  // One search from the pending atoms over the images in the box widened by `width`. The atoms
  // whose result it cannot prove stay pending; returns how many, and in `needed` the width that
  // would prove them.
  int grid_pass(double width, int npending, double& needed);
  void set_grid(double width);
  double target_cell_size() const;
  void fill_slots();
  template <typename Action>
  void for_each_image(Action&& action);
  void place_images();
  bool search(int slot);
  bool search_outward();
  void visit(const IndexBox& box, const IndexBox& skip);
  void scan(int first_cell, int last_cell);
  void set_reach();
  double distance_to(const double* b, const Translation& tr) const;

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
  int ncore_targets_ = 0;
  int ntranslations_ = 0;
  double scale_ = 0.0;
  double margin_ = 0.0;
  double query_lo_[3] = {}, query_hi_[3] = {};
  double target_lo_[3] = {}, target_hi_[3] = {};
  double core_target_lo_[3] = {}, core_target_hi_[3] = {};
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
  float reach_squared_ = 0.0f;        // in cells squared, widened for the single precision
  double reach_cells_squared_ = 0.0;  // in cells squared
};

void FastSearch::run() {
  if (!prepare()) return;
  // First pass: a box a little wider than the typical spacing of the targets proves nearly
  // every atom of an ordinary structure.
  const auto& v = s_.cell_vectors;
  const double everything = radius(kNoNeighbour) * (1.0 + 1.0e-9) + margin_;
  const double volume = std::fabs(v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                                  v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                                  v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]));
  double spacing = std::cbrt(volume / ntargets_);
  // A cell without volume: the spacing in the box the targets fill.
  if (!(spacing > 0.0)) spacing = target_cell_size();
  double width = 1.5 * spacing;
  if (!(width > 0.0) || !(width < everything)) width = everything;
  int npending = ncore_;
  for (int pass = 0; pass < 2 && npending > 0; ++pass) {
    double needed = 0.0;
    npending = grid_pass(width, npending, needed);
    // The atoms left over get a box wide enough for their present best distance.
    width = std::max(width, needed * (1.0 + 1.0e-9) + margin_);
  }
  // Whatever the boxes could not prove, and the atoms far outside the cell, are tried in full.
  for (int i = 0; i < npending; ++i) {
    const int n = t_.pending[at(i)];
    s_.hd[at(n)] = nearest_by_trying_all(s_, n);
  }
  for (int i = 0; i < noutliers_; ++i) {
    const int n = t_.outliers[at(i)];
    s_.hd[at(n)] = nearest_by_trying_all(s_, n);
  }
}

// Sets every hd to 99.0 and lists the finite atoms. Returns false when nothing is left to
// search, after doing it the exhaustive way when the coordinates are too large for the grid to
// help.
bool FastSearch::prepare() {
  const auto& v = s_.cell_vectors;
  const int natoms = s_.natoms;
  for (int n = 0; n < natoms; ++n) s_.hd[at(n)] = kNoNeighbour;

  // A cell vector component that is not finite makes one component of every difference NaN
  // (0 times infinity is NaN too): no distance ever compares less than 99.0.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(v[r][k])) return false;

  double vector_sum = 0.0;
  for (int k = 0; k < 3; ++k)
    vector_sum += std::max({std::fabs(v[0][k]), std::fabs(v[1][k]), std::fabs(v[2][k])});
  // Atoms far outside the cell (a coordinate the wrapping could not bring back) would stretch
  // the grid over empty space; they are searched from one by one instead, and stay targets.
  const double core_limit = kCoreReach * (vector_sum + 1.0);
  double largest_core = 0.0;
  for (int n = 0; n < natoms; ++n) {
    const auto& c = s_.cart[at(n)];
    if (!(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]))) continue;
    t_.finite[at(nfinite_++)] = n;
    const bool target = !is_hydrogen(s_.atom_symbol[at(n)]);
    if (target) {
      for (int r = 0; r < 3; ++r) {
        if (ntargets_ == 0 || c[at(r)] < target_lo_[r]) target_lo_[r] = c[at(r)];
        if (ntargets_ == 0 || c[at(r)] > target_hi_[r]) target_hi_[r] = c[at(r)];
      }
      ++ntargets_;
    }
    const double size = std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
    if (!(size <= core_limit)) {
      t_.outliers[at(noutliers_++)] = n;
      continue;
    }
    const bool first = ncore_ == 0;
    t_.pending[at(ncore_++)] = n;
    largest_core = std::max(largest_core, size);
    for (int r = 0; r < 3; ++r) {
      if (first || c[at(r)] < query_lo_[r]) query_lo_[r] = c[at(r)];
      if (first || c[at(r)] > query_hi_[r]) query_hi_[r] = c[at(r)];
    }
    if (!target) continue;
    for (int r = 0; r < 3; ++r) {
      if (ncore_targets_ == 0 || c[at(r)] < core_target_lo_[r]) core_target_lo_[r] = c[at(r)];
      if (ncore_targets_ == 0 || c[at(r)] > core_target_hi_[r]) core_target_hi_[r] = c[at(r)];
    }
    ++ncore_targets_;
  }
  if (ntargets_ == 0) return false;
  if (ncore_ == 0 || ncore_targets_ == 0) {
    for (int i = 0; i < nfinite_; ++i)
      s_.hd[at(t_.finite[at(i)])] = nearest_by_trying_all(s_, t_.finite[at(i)]);
    return false;
  }

  // The grid only compares core atoms with images inside its box, which reaches at most about
  // 2 x 99 bohr beyond them; a target with such an image is within that and two cell-vector
  // sums of the core. The bound is widened for the margins, which grow with it.
  const double largest_coordinate =
      (largest_core + 2.0 * vector_sum + 4.0 * kNoNeighbour) * (1.0 + 1.0e-9);
  scale_ = 2.0 * largest_coordinate + 2.0 * vector_sum;
  if (!(scale_ <= kLargestScale)) {
    for (int i = 0; i < nfinite_; ++i)
      s_.hd[at(t_.finite[at(i)])] = nearest_by_trying_all(s_, t_.finite[at(i)]);
    return false;
  }
  margin_ = kRelativeMargin * scale_ + kTinyMargin;
  make_translations();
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
      }
}

int FastSearch::grid_pass(double width, int npending, double& needed) {
  set_grid(width);
  fill_slots();
  for (int i = 0; i < npending; ++i) t_.slots[at(t_.slot_of[at(t_.pending[at(i)])])].pending = true;
  place_images();
  // The slots are in the order of the cells: neighbouring searches meet the same images.
  int left = 0;
  for (int i = 0; i < nfinite_; ++i) {
    if (!t_.slots[at(i)].pending || search(i)) continue;
    t_.pending[at(left++)] = t_.slots[at(i)].atom;
    needed = std::max(needed, radius(t_.slots[at(i)].best));
  }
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
  for (int r = 0; r < 3; ++r) e[r] = core_target_hi_[r] - core_target_lo_[r];
  std::sort(e, e + 3, [](double a, double b) { return a > b; });
  const double share = kTargetsPerCell / ncore_targets_;
  double cell = std::cbrt(share * e[0] * e[1] * e[2]);
  if (cell > e[2]) cell = std::sqrt(share * e[0] * e[1]);
  if (cell > e[1]) cell = share * e[0];
  if (cell > e[0]) cell = 0.0;
  return cell;
}

// Sorts the finite atoms into slots by grid cell.
void FastSearch::fill_slots() {
  const int ncells = dims_[0] * dims_[1] * dims_[2];
  std::fill_n(t_.starts.begin(), ncells + 1, CellStart{0, 0});
  for (int i = 0; i < nfinite_; ++i) {
    const int c = cell_of(s_.cart[at(t_.finite[at(i)])].data());
    t_.finite_cell[at(i)] = c;
    ++t_.starts[at(c + 1)].slots;
  }
  for (int c = 0; c < ncells; ++c) t_.starts[at(c + 1)].slots += t_.starts[at(c)].slots;
  // Each cell's start runs up to the next cell's while the atoms are placed, and is set back
  // afterwards.
  for (int i = 0; i < nfinite_; ++i) {
    const int n = t_.finite[at(i)];
    const int k = t_.starts[at(t_.finite_cell[at(i)])].slots++;
    Slot& slot = t_.slots[at(k)];
    for (int r = 0; r < 3; ++r) slot.p[r] = s_.cart[at(n)][at(r)];
    slot.best = s_.hd[at(n)];
    slot.atom = n;
    slot.target = !is_hydrogen(s_.atom_symbol[at(n)]);
    slot.pending = false;
    t_.slot_of[at(n)] = k;
  }
  for (int c = ncells; c > 0; --c) t_.starts[at(c)].slots = t_.starts[at(c - 1)].slots;
  t_.starts[0].slots = 0;
}

// Calls action(P, slot, translation number) for every image inside the grid's box. For each
// translation only the targets in the cells that the box, moved back by the translation,
// covers are tried.
template <typename Action>
void FastSearch::for_each_image(Action&& action) {
  for (int ti = 0; ti < ntranslations_; ++ti) {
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
        const int end = t_.starts[at(flat_cell(i0, i1, from.hi[2]) + 1)].slots;
        for (int k = t_.starts[at(flat_cell(i0, i1, from.lo[2]))].slots; k < end; ++k) {
          const Slot& slot = t_.slots[at(k)];
          if (!slot.target) continue;
          double p[3];
          image_of(slot.p, tr, p);
          bool inside = true;
          for (int r = 0; r < 3; ++r) inside = inside && p[r] >= grid_lo_[r] && p[r] <= grid_hi_[r];
          if (inside) action(p, k, ti);
        }
      }
  }
}

void FastSearch::place_images() {
  const int ncells = dims_[0] * dims_[1] * dims_[2];
  for_each_image([this](const double* p, int, int) { ++t_.starts[at(cell_of(p) + 1)].images; });
  for (int c = 0; c < ncells; ++c) t_.starts[at(c + 1)].images += t_.starts[at(c)].images;
  for_each_image([this](const double* p, int k, int ti) {
    ImagePoint& point = t_.points[at(t_.starts[at(cell_of(p))].images++)];
    for (int r = 0; r < 3; ++r)
      point.offset[r] = static_cast<float>((p[r] - grid_lo_[r]) * inverse_cell_);
    point.code = static_cast<std::uint32_t>(k) << kTranslationBits | static_cast<std::uint32_t>(ti);
  });
  for (int c = ncells; c > 0; --c) t_.starts[at(c)].images = t_.starts[at(c - 1)].images;
  t_.starts[0].images = 0;
}

// The lines of cells along the last axis around an atom's own cell: first the cells just
// before and after it on its own line, then the eight lines beside it, the nearer ones first.
constexpr int kLines[10][3] = {{0, 0, -1}, {0, 0, 1},   {-1, 0, 2}, {1, 0, 2},  {0, -1, 2},
                               {0, 1, 2},  {-1, -1, 2}, {-1, 1, 2}, {1, -1, 2}, {1, 1, 2}};

// Searches the atom's own cell and the cells around it that the reach of the best distance so
// far touches. Most atoms are settled there; the others are searched further outward. Leaves
// the best distance found in the slot and returns whether it is proven to be the nearest.
bool FastSearch::search(int slot) {
  Slot& me = t_.slots[at(slot)];
  slot_ = slot;
  p_ = me.p;
  from_target_ = me.target;
  best_ = me.best;
  if (best_ == 0.0) return true;
  // The atom's offset in cells and its cell; the least offset difference (less a slack for
  // rounding) from the atom to any image in the cells before and after it along each axis, and
  // in the cells beyond those. No image lies outside the grid.
  double offset[3];
  int cell[3];
  double gap_squared[3][3];
  double beyond = kNone;
  for (int r = 0; r < 3; ++r) {
    offset[r] = (p_[r] - grid_lo_[r]) * inverse_cell_;
    cell[r] = static_cast<int>(std::min(std::max(0.0, offset[r]), last_cell_[r]));
    q_[r] = static_cast<float>(offset[r]);
    const double below = offset[r] - cell[r] - offset_slack_;
    const double above = (cell[r] + 1) - offset[r] - offset_slack_;
    gap_squared[r][0] = cell[r] > 0 ? std::max(0.0, below) * std::max(0.0, below) : kNone;
    gap_squared[r][1] = 0.0;
    gap_squared[r][2] =
        cell[r] < dims_[r] - 1 ? std::max(0.0, above) * std::max(0.0, above) : kNone;
    if (cell[r] > 1) beyond = std::min(beyond, below + 1.0);
    if (cell[r] < dims_[r] - 2) beyond = std::min(beyond, above + 1.0);
  }
  double across[3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) across[a][b] = gap_squared[0][a] + gap_squared[1][b];
  set_reach();
  const int own = flat_cell(cell[0], cell[1], cell[2]);
  int first = own, last = own;
  for (int k = 0;; ++k) {
    scan(first, last);
    // The next run of cells that the reach touches.
    for (; k < 10; ++k) {
      const int* d = kLines[k];
      const double across_line = across[d[0] + 1][d[1] + 1];
      if (d[2] != 2) {
        if (across_line + gap_squared[2][d[2] + 1] > reach_cells_squared_) continue;
        first = last = own + d[2];
        break;
      }
      if (across_line > reach_cells_squared_) continue;
      const int middle = own + (d[0] * dims_[1] + d[1]) * dims_[2];
      first = middle - (across_line + gap_squared[2][0] <= reach_cells_squared_);
      last = middle + (across_line + gap_squared[2][2] <= reach_cells_squared_);
      break;
    }
    if (k == 10) break;
  }
  const double reach = radius(best_);
  if (best_ == 0.0 || (reach * inverse_cell_ * (1.0 + 1.0e-9) < beyond && reach <= provable_)) {
    me.best = best_;
    return true;
  }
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
  const double cells = radius(best_) * inverse_cell_;
  // Kept finite, so that the infinite gap to a cell outside the grid always exceeds it.
  reach_cells_squared_ = std::min(cells * cells * (1.0 + 1.0e-9), 1.0e300);
  const double reach = (cells + offset_slack_) * (1.0 + 1.0e-6);
  reach_squared_ = static_cast<float>(reach * reach);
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

// The distance of an image as image_distance computes it, from the target's coordinates: the
// products of the translation with the cell vectors are the same numbers, taken from the table.
double FastSearch::distance_to(const double* b, const Translation& tr) const {
  double e[3];
  for (int r = 0; r < 3; ++r)
    e[r] = (((b[r] - p_[r]) + tr.product[r][0]) + tr.product[r][1]) + tr.product[r][2];
  return std::sqrt(((0.0 + e[0] * e[0]) + e[1] * e[1]) + e[2] * e[2]);
}

// The images of a run of consecutive cells. A distance found from a target also bounds the
// other atom's own search: the distance from m to n's image under -t is the same number (every
// step of image_distance is negated exactly).
void FastSearch::scan(int first_cell, int last_cell) {
  const std::int32_t end = t_.starts[at(last_cell + 1)].images;
  const float q0 = q_[0], q1 = q_[1], q2 = q_[2];
  for (std::int32_t i = t_.starts[at(first_cell)].images; i < end; ++i) {
    const ImagePoint& point = t_.points[at(i)];
    const float dx = point.offset[0] - q0;
    const float dy = point.offset[1] - q1;
    const float dz = point.offset[2] - q2;
    if (dx * dx + dy * dy + dz * dz > reach_squared_) continue;
    const int k = static_cast<int>(point.code >> kTranslationBits);
    if (k == slot_) continue;
    Slot& other = t_.slots[at(k)];
    const double d =
        distance_to(other.p, t_.translations[point.code & ((1u << kTranslationBits) - 1)]);
    if (from_target_ && d < other.best) other.best = d;
    if (d < best_) {
      best_ = d;
      set_reach();
      if (best_ == 0.0) return;  // nothing is nearer
    }
  }
}

}  // namespace

void nearest_non_hydrogen_exhaustive(ConversionState& s) {
  for (int n = 0; n < s.natoms; ++n) {
    double best = kNoNeighbour;
    for (int t1 = -2; t1 <= 2; ++t1)
      for (int t2 = -2; t2 <= 2; ++t2)
        for (int t3 = -2; t3 <= 2; ++t3)
          for (int m = 0; m < s.natoms; ++m) {
            if (m == n || is_hydrogen(s.atom_symbol[static_cast<std::size_t>(m)])) continue;
            double d = image_distance(s, n, m, t1, t2, t3);
            if (d < best) best = d;
          }
    s.hd[static_cast<std::size_t>(n)] = best;
  }
}

void nearest_non_hydrogen(ConversionState& s) {
  if (s.natoms <= 0) return;
  // Left uninitialised: only the parts a cell needs are written, and read after being written.
  std::unique_ptr<SearchTables> tables(new (std::nothrow) SearchTables);
  if (tables == nullptr) return nearest_non_hydrogen_exhaustive(s);
  FastSearch(s, *tables).run();
}

}  // namespace lf

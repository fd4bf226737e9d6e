#include "core/neighbours/internal/search_tables.hpp"

#include <algorithm>
#include <cmath>

#include "core/basics/table_index.hpp"
#include "core/run/scratch.hpp"

namespace lf::internal {
namespace {

// Enough cells for about sixteen to an atom, within bounds that keep the tables small for a few
// atoms and below a few megabytes for the most.
constexpr int kLeastCells = 4096;
constexpr int kMostCells = 1 << 20;
constexpr int kCellsPerAtom = 16;

// The list of moved images a pass makes while counting them has room for this many an atom:
// more than most cells have (0.4 for 10 000 random atoms; every cell of the real files fits),
// and little beside the room of the image columns, which takes 125 an atom. A pass with more lists
// the images of its first translations only and works the others out again to place them.
constexpr std::size_t kMovedImagesPerAtom = 8;

// Tables start on cache lines.
constexpr std::size_t kLine = 64;

// Places tables one after the other from `base`; with no base it only adds up their size.
class Layouter {
 public:
  explicit Layouter(std::byte* base) : base_(base) {}
  template <typename T>
  void take(std::span<T>& table, std::size_t count) {
    table = {static_cast<T*>(place(count * sizeof(T))), count};
  }
  template <typename T>
  void take(T*& one) {
    one = static_cast<T*>(place(sizeof(T)));
  }
  std::size_t used() const { return used_; }

 private:
  void* place(std::size_t bytes) {
    used_ = (used_ + kLine - 1) / kLine * kLine;
    void* at = base_ == nullptr ? nullptr : base_ + used_;
    used_ += bytes;
    return at;
  }
  std::byte* base_;
  std::size_t used_ = 0;
};

// The order the tables lie in, each group in one function that every layout of it calls:
// the atoms' tables (finite first, position last: borrow prepares that stretch), then a grid
// pass's cell tables (image_start first: where a pass starts), then its image tables.
void take_atom_tables(Layouter& l, SearchTables& t, std::size_t atoms) {
  for (auto* table : {&t.finite, &t.core, &t.pending, &t.outliers, &t.finite_cell, &t.slot_of})
    l.take(*table, atoms);
  l.take(t.slots, atoms);
  l.take(t.position, atoms);
}

void take_cell_tables(Layouter& l, SearchTables& t, std::size_t cells) {
  l.take(t.image_start, cells + 1);
  l.take(t.slot_start, 2 * cells + 1);
  l.take(t.bounds_known, cells);
  l.take(t.cell_bounds, cells);
}

void take_image_tables(Layouter& l, SearchTables& t, std::size_t images) {
  l.take(t.images.x, images);
  l.take(t.images.y, images);
  l.take(t.images.z, images);
  l.take(t.images.code, images);
}

}  // namespace

std::size_t SearchTables::lay_out(std::byte* base, int natoms) {
  const auto atoms = static_cast<std::size_t>(natoms);
  max_cells = std::clamp(kCellsPerAtom * natoms, kLeastCells, kMostCells);
  const auto cells = static_cast<std::size_t>(max_cells);
  const std::size_t nimages = atoms * kTranslations + BlockImages::kRunPadding;
  max_moved_ = atoms * kMovedImagesPerAtom;
  Layouter l(base);
  l.take(block);
  l.take(batch);
  l.take(translations, kTranslations);
  take_atom_tables(l, *this, atoms);
  // Room for the largest pass.
  take_cell_tables(l, *this, cells);
  pass_base_ = reinterpret_cast<std::byte*>(image_start.data());
  l.take(moved, max_moved_);
  take_image_tables(l, *this, nimages);
  return l.used();
}

void SearchTables::lay_out_cells(int ncells) {
  Layouter l(pass_base_);
  take_cell_tables(l, *this, static_cast<std::size_t>(ncells));
  images_base_ = pass_base_ + (l.used() + kLine - 1) / kLine * kLine;
  Layouter list(images_base_);
  list.take(moved, max_moved_);
}

void SearchTables::lay_out_images(int nimages, int nmoved) {
  Layouter l(images_base_);
  l.take(moved, static_cast<std::size_t>(nmoved));
  take_image_tables(l, *this, static_cast<std::size_t>(nimages));
}

// Left uninitialised: only the parts a cell needs are written, and read after being written.
bool SearchTables::borrow(Scratch& scratch, int natoms) {
  std::byte* base = scratch.reserve(lay_out(nullptr, natoms));
  if (base == nullptr) return false;
  lay_out(base, natoms);
  // The tables of the atoms, one after the other (take_atom_tables), are all written.
  const auto* first = reinterpret_cast<const std::byte*>(finite.data());
  const auto* end = reinterpret_cast<const std::byte*>(position.data() + position.size());
  Scratch::prepare(first, static_cast<std::size_t>(end - first));
  return true;
}

bool reserve_search_tables(Scratch& scratch, int natoms) {
  SearchTables sizing;
  return scratch.reserve(sizing.size_for(natoms)) != nullptr;
}

// Products of a cell vector with -2..2 are exact, so two translations give the same nine
// products only when they differ in the multiples of a cell vector that is zero; they then give
// the same distance for every pair of atoms (the differences can differ only in the sign of a
// zero), and one value of each such multiple is kept.
void make_translations(const double (&v)[3][3], SearchTables& t) {
  int last[3];
  for (int k = 0; k < 3; ++k) last[k] = v[0][k] == 0.0 && v[1][k] == 0.0 && v[2][k] == 0.0 ? -2 : 2;
  t.ntranslations = 0;
  for (double& shift : t.farthest_shift) shift = 0.0;
  for (int t1 = -2; t1 <= last[0]; ++t1)
    for (int t2 = -2; t2 <= last[1]; ++t2)
      for (int t3 = -2; t3 <= last[2]; ++t3) {
        Translation& tr = t.translations[at(t.ntranslations++)];
        tr.t[0] = t1;
        tr.t[1] = t2;
        tr.t[2] = t3;
        static_cast<TranslationProducts&>(tr) = translation_products(v, t1, t2, t3);
        for (int r = 0; r < 3; ++r) {
          tr.shift[r] = (tr.product[r][0] + tr.product[r][1]) + tr.product[r][2];
          t.farthest_shift[r] = std::max(t.farthest_shift[r], std::fabs(tr.shift[r]));
        }
        bool moves = false;
        for (int r = 0; r < 3; ++r)
          for (int k = 0; k < 3; ++k) moves = moves || tr.product[r][k] != 0.0;
        if (!moves) t.identity = t.ntranslations - 1;
      }
}

}  // namespace lf::internal

#pragma once
// The working tables of the grid search, laid out in memory borrowed for one search and sized
// from the number of cell atoms.
#include <array>
#include <cstdint>
#include <span>

#include "core/basics/table_index.hpp"
#include "core/neighbours/image_distance.hpp"
#include "core/neighbours/internal/block_sweep.hpp"
#include "core/run/scratch.hpp"

namespace lf::internal {

inline constexpr int kTranslations = 125;  // -2..2 along each cell vector
// An image's code: its slot shifted left by this, with its translation number in the low bits.
inline constexpr int kTranslationBits = BlockImages::kSlotShift;

struct Translation : TranslationProducts {
  int t[3];
  double shift[3];  // the sum of the products of each component
};

// A finite atom of the current grid. The slots of the targets (atoms other than hydrogen whose
// images may lie in the grid's box) come first, then those of the other atoms, each in the order of
// the grid's cells, so that the atoms searched one after the other, and the targets whose images
// fill one cell, lie close together in memory.
struct Slot {
  double best;  // the least distance found so far
  std::int32_t atom;
  // For a target, the cell of its own image, or one past the last when it lies outside the box.
  std::int32_t own_image_cell;
  bool target;   // not hydrogen, and near enough the box for an image to lie in it
  bool pending;  // still to be searched from in this pass
};

// The images in the grid, by grid cell, a column for each coordinate so that the quick test runs
// on several images at once. An image's offset from the grid's corner, in cells and single
// precision, serves only the quick rejection, whose reach is widened for that rounding. The
// columns have room for a few more entries than images, so that runs of images can be copied in
// whole groups.
// The least and greatest offsets of the images of one grid cell: a box often far smaller than
// the cell, which an outward search with a long reach tests before it scans the cell's images.
// An empty cell's box is empty (lo above hi).
struct CellBounds {
  float lo[3];
  float hi[3];
};

// An image under a translation other than the identity that lies inside the grid's box, as
// counting the images found it: its offsets, its code and its cell, so that placing it in the
// columns looks at it no more.
struct MovedImage {
  float x, y, z;
  std::uint32_t code;
  std::int32_t cell;
};

struct ImageColumns {
  std::span<float> x, y, z;
  std::span<std::uint32_t> code;  // slot << kTranslationBits | translation number
};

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

struct SearchTables {
  // Lays the tables out for `natoms` cell atoms in memory borrowed from `scratch`. False when
  // the memory cannot be had.
  bool borrow(Scratch& scratch, int natoms);

  std::span<std::int32_t> finite;    // the atoms with finite coordinates
  std::span<std::int32_t> core;      // finite atoms near the cell
  std::span<std::int32_t> pending;   // those still to be searched from
  std::span<std::int32_t> outliers;  // finite atoms far outside the cell
  // Each finite atom's slot cell while the slots are filled: a target's own, another atom's in
  // the second half; complemented for a target whose own image lies outside the box.
  std::span<std::int32_t> finite_cell;
  std::span<std::int32_t> slot_of;  // by atom number
  std::span<Slot> slots;
  std::span<std::array<double, 3>> position;  // each slot's Cartesian coordinates
  std::span<Translation> translations;
  BlockImages* block = nullptr;
  Batch* batch = nullptr;
  // Where each cell's images begin, and its slots: the targets' in the first half, the other
  // atoms' in the second.
  std::span<std::int32_t> image_start;
  std::span<std::int32_t> slot_start;
  // Each cell's image bounds, made the first time an outward search meets the cell in a pass
  // (bounds_known says which are made; a pass clears it).
  std::span<CellBounds> cell_bounds;
  std::span<std::uint8_t> bounds_known;
  ImageColumns images;
  // The moved images inside the box, listed while they are counted (room for a few an atom; a
  // pass writes only the front it uses).
  std::span<MovedImage> moved;
  int max_cells = 0;  // the most cells a grid may have

  int ntranslations = 0;
  // The translation whose products are all zero: it leaves every atom where it is.
  int identity = 0;
  // Along each axis, the largest shift of any translation, in size.
  double farthest_shift[3] = {};
  int ntarget_slots = 0;

  // A grid pass's tables are laid out when their sizes are known, one after the other from
  // where the atoms' tables end, so that a pass writes one stretch of memory rather than the
  // beginnings of tables sized for the largest pass: the cells' and the list of moved images
  // when the grid is made (at most max_cells), the images' after the first `nmoved` entries of
  // that list when they have been counted (at most one for every atom under every translation,
  // and the padding).
  void lay_out_cells(int ncells);
  void lay_out_images(int nimages, int nmoved);

  // The bytes the tables of `natoms` cell atoms take, laid out as borrow lays them.
  std::size_t size_for(int natoms) { return lay_out(nullptr, natoms); }

 private:
  std::size_t lay_out(std::byte* base, int natoms);
  std::byte* pass_base_ = nullptr;
  std::byte* images_base_ = nullptr;
  std::size_t max_moved_ = 0;
};

// Reserves in `scratch` the memory the tables of a search of `natoms` cell atoms take; false
// when it cannot be had.
bool reserve_search_tables(Scratch& scratch, int natoms);

// Fills the translation table from the cell vectors.
void make_translations(const double (&v)[3][3], SearchTables& t);

// The distance of an image, given by its code, from a slot's atom: the products of the
// translation with the cell vectors are the same numbers, taken from the table.
inline double distance_from(const SearchTables& t, int slot, std::uint32_t code) {
  return image_distance(t.position[at(slot)], t.position[code >> kTranslationBits],
                        t.translations[code & ((1u << kTranslationBits) - 1)]);
}

}  // namespace lf::internal

#include "core/neighbours/internal/image_placing.hpp"

#include <algorithm>

#include "core/basics/table_index.hpp"
#include "core/run/scratch.hpp"

namespace lf::internal {
namespace {

void image_of(const double* c, const Translation& tr, double* p) {
  for (int r = 0; r < 3; ++r)
    p[r] = ((c[r] + tr.product[r][0]) + tr.product[r][1]) + tr.product[r][2];
}

// Calls action(P, slot) for every image under translation ti, which is not the identity, that
// may lie inside the grid's box: only the targets in the cells that the box, moved back by the
// translation, covers are tried.
template <typename Action>
void for_each_image_under(const Grid& grid, const Bounds& targets, const SearchTables& t, int ti,
                          Action&& action) {
  const Translation& tr = t.translations[at(ti)];
  bool apart = false;
  for (int r = 0; r < 3; ++r)
    apart = apart || targets.hi[r] + tr.shift[r] + grid.pass_margin < grid.lo[r] ||
            targets.lo[r] + tr.shift[r] - grid.pass_margin > grid.hi[r];
  if (apart) return;
  IndexBox from;
  for (int r = 0; r < 3; ++r) {
    from.lo[r] = grid.cell_index(r, (grid.lo[r] - tr.shift[r]) - grid.pass_margin);
    from.hi[r] = grid.cell_index(r, (grid.hi[r] - tr.shift[r]) + grid.pass_margin);
  }
  for (int i0 = from.lo[0]; i0 <= from.hi[0]; ++i0)
    for (int i1 = from.lo[1]; i1 <= from.hi[1]; ++i1) {
      const int end = t.slot_start[at(grid.flat_cell(i0, i1, from.hi[2]) + 1)];
      for (int k = t.slot_start[at(grid.flat_cell(i0, i1, from.lo[2]))]; k < end; ++k) {
        double p[3];
        image_of(t.position[at(k)].data(), tr, p);
        action(p, k);
      }
    }
}

std::uint32_t code_of(int slot, int translation) {
  return static_cast<std::uint32_t>(slot) << kTranslationBits |
         static_cast<std::uint32_t>(translation);
}

void place_image(const Grid& grid, const double* p, int cell, int slot, int translation,
                 SearchTables& t) {
  const std::size_t i = at(t.image_start[at(cell)]++);
  t.images.x[i] = static_cast<float>(grid.offset(0, p[0]));
  t.images.y[i] = static_cast<float>(grid.offset(1, p[1]));
  t.images.z[i] = static_cast<float>(grid.offset(2, p[2]));
  t.images.code[i] = code_of(slot, translation);
}

// The first `count` entries of a table are about to be written.
template <typename T>
void prepare(std::span<T> table, int count) {
  Scratch::prepare(table.data(), static_cast<std::size_t>(count) * sizeof(T));
}

// Turns counts at [c + 1] into starts at [c]: each start runs up to the next one's while its
// entries are placed, and is set back afterwards.
void shift_back(std::span<std::int32_t> start, int count) {
  std::copy_backward(start.begin(), start.begin() + count, start.begin() + count + 1);
  start[0] = 0;
}

// Whether some image of a target at p could lie inside the grid's box: a target farther from the
// box, along some axis, than every translation moves it, widened by the rounding allowance of an
// image, has none there.
bool images_may_reach_box(const Grid& grid, const double* p, const SearchTables& t) {
  bool near = true;
  for (int r = 0; r < 3; ++r)
    near = near & (p[r] >= grid.lo[r] - t.farthest_shift[r] - grid.pass_margin) &
           (p[r] <= grid.hi[r] + t.farthest_shift[r] + grid.pass_margin);
  return near;
}

}  // namespace

void fill_slots(const Grid& grid, const CellAtoms& atoms, std::span<const double> distance,
                int nfinite, bool all_pending, SearchTables& t) {
  const int ncells = grid.cell_count();
  t.lay_out_cells(ncells);
  prepare(t.slot_start, 2 * ncells + 1);
  prepare(t.image_start, ncells + 1);
  std::fill_n(t.bounds_known.begin(), ncells, std::uint8_t{0});
  std::fill_n(t.slot_start.begin(), 2 * ncells + 1, 0);
  // The images under the identity are the targets themselves, in their own cells: they are
  // counted here.
  std::fill_n(t.image_start.begin(), ncells + 1, 0);
  for (int i = 0; i < nfinite; ++i) {
    const int n = t.finite[at(i)];
    const double* p = atoms.cart[at(n)].data();
    const int cell = grid.cell_of(p);
    // A target whose images all lie outside the box is filed with the other atoms, so that no
    // translation tries it: the atoms far from this grid's are many when it is one of two.
    const bool heavy = !is_hydrogen(atoms.symbols[at(n)]);
    // A pass's box is the box of its pending atoms widened, so it holds every one of them.
    const bool own_image_inside = heavy && (all_pending || grid.inside(p));
    const bool target = own_image_inside || (heavy && images_may_reach_box(grid, p, t));
    t.image_start[at(cell + 1)] += own_image_inside;
    const int c = target ? cell : cell + ncells;
    // A target whose own image lies outside the box is marked by the complement of its cell.
    t.finite_cell[at(i)] = target && !own_image_inside ? ~c : c;
    ++t.slot_start[at(c + 1)];
  }
  for (int c = 0; c < 2 * ncells; ++c) t.slot_start[at(c + 1)] += t.slot_start[at(c)];
  t.ntarget_slots = t.slot_start[at(ncells)];
  for (int i = 0; i < nfinite; ++i) {
    const int n = t.finite[at(i)];
    const int marked = t.finite_cell[at(i)];
    const int c = marked < 0 ? ~marked : marked;
    const int k = t.slot_start[at(c)]++;
    Slot& slot = t.slots[at(k)];
    t.position[at(k)] = atoms.cart[at(n)];
    slot.best = distance[at(n)];
    slot.atom = n;
    slot.own_image_cell = marked >= 0 && c < ncells ? c : ncells;
    slot.target = c < ncells;
    slot.pending = all_pending;
    t.slot_of[at(n)] = k;
  }
  shift_back(t.slot_start, 2 * ncells);
}

// What listing the moved images did: how many it listed, and the first translation whose images
// it only counted, for want of room (the number of translations when it listed them all).
struct Listed {
  int count = 0;
  int first_unlisted = 0;
};

// Lists the moved images inside the box, each with its cell, and counts them by cell, as long as
// the list has room for every target under the next translation; the images of the translations
// from there on are only counted.
Listed list_moved_images(const Grid& grid, const Bounds& targets, SearchTables& t) {
  Listed listed;
  listed.first_unlisted = t.ntranslations;
  const auto room = static_cast<int>(t.moved.size());
  for (int ti = 0; ti < t.ntranslations; ++ti) {
    if (ti == t.identity) continue;
    if (listed.first_unlisted == t.ntranslations && listed.count + t.ntarget_slots > room)
      listed.first_unlisted = ti;
    if (ti >= listed.first_unlisted) {
      for_each_image_under(grid, targets, t, ti, [&](const double* p, int) {
        if (grid.inside(p)) ++t.image_start[at(grid.cell_of(p) + 1)];
      });
      continue;
    }
    for_each_image_under(grid, targets, t, ti, [&](const double* p, int k) {
      if (!grid.inside(p)) return;
      MovedImage& image = t.moved[at(listed.count++)];
      double offset[3];
      for (int r = 0; r < 3; ++r) offset[r] = grid.offset(r, p[r]);
      image.x = static_cast<float>(offset[0]);
      image.y = static_cast<float>(offset[1]);
      image.z = static_cast<float>(offset[2]);
      image.code = code_of(k, ti);
      image.cell =
          grid.flat_cell(grid.cell_at_offset(0, offset[0]), grid.cell_at_offset(1, offset[1]),
                         grid.cell_at_offset(2, offset[2]));
      ++t.image_start[at(image.cell + 1)];
    });
  }
  return listed;
}

// The images under the identity, counted with the slots, are placed in slot order, which is the
// order of the cells, and the moved ones after them in the order of their translations: first
// those listed, then those worked out again.
void place_images(const Grid& grid, const Bounds& targets, SearchTables& t) {
  const int ncells = grid.cell_count();
  const Listed listed = list_moved_images(grid, targets, t);
  int outside = 0;
  for (int k = 0; k < t.ntarget_slots; ++k) outside += t.slots[at(k)].own_image_cell == ncells;
  for (int c = 0; c < ncells; ++c) t.image_start[at(c + 1)] += t.image_start[at(c)];
  // The targets' own images outside the box go after the last image, and so does the padding,
  // over them.
  const int nimages = t.image_start[at(ncells)] + std::max(outside, BlockImages::kRunPadding);
  t.lay_out_images(nimages, listed.count);
  prepare(t.images.x, nimages);
  prepare(t.images.y, nimages);
  prepare(t.images.z, nimages);
  prepare(t.images.code, nimages);
  // An image outside the box is written after the last image, where nothing reads it.
  for (int k = 0; k < t.ntarget_slots; ++k)
    place_image(grid, t.position[at(k)].data(), t.slots[at(k)].own_image_cell, k, t.identity, t);
  for (const MovedImage& image : t.moved) {
    const std::size_t i = at(t.image_start[at(image.cell)]++);
    t.images.x[i] = image.x;
    t.images.y[i] = image.y;
    t.images.z[i] = image.z;
    t.images.code[i] = image.code;
  }
  for (int ti = listed.first_unlisted; ti < t.ntranslations; ++ti) {
    if (ti == t.identity) continue;
    for_each_image_under(grid, targets, t, ti, [&](const double* p, int k) {
      if (grid.inside(p)) place_image(grid, p, grid.cell_of(p), k, ti, t);
    });
  }
  // Runs of images are copied in whole groups, which may reach past the last image.
  for (int g = 0; g < BlockImages::kRunPadding; ++g) {
    const std::size_t i = at(t.image_start[at(ncells - 1)] + g);
    t.images.x[i] = t.images.y[i] = t.images.z[i] = kFarOffset;
    t.images.code[i] = 0;
  }
  shift_back(t.image_start, ncells);
}

}  // namespace lf::internal

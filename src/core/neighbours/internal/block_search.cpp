#include "core/neighbours/internal/block_search.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/basics/table_index.hpp"
#include "core/neighbours/internal/outward_search.hpp"
#include "core/neighbours/search_allowances.hpp"

namespace lf::internal {
namespace {

constexpr int kGroup = BlockImages::kGroup;

// Along each axis, the offsets of the faces of the gathered block beyond which the grid goes on
// (infinite where it does not).
struct BlockEdges {
  double below[3];
  double above[3];
};

template <typename T>
void copy_group(T* to, const T* from) {
  std::memcpy(to, from, kGroup * sizeof(T));
}

// Copies a group of images from the grid's columns into the block.
void copy_images(const ImageColumns& images, std::int32_t from, BlockImages& block, int to) {
  copy_group(&block.x[at(to)], &images.x[at(from)]);
  copy_group(&block.y[at(to)], &images.y[at(from)]);
  copy_group(&block.z[at(to)], &images.z[at(from)]);
  copy_group(&block.code[at(to)], &images.code[at(from)]);
}

// Gathers the images of the cells of the box (clipped to the grid) into one run, so that each atom
// searched over it can test them all in one sweep. Returns false when they do not fit.
bool gather_block(const Grid& grid, SearchTables& t, const IndexBox& cells, BlockEdges& edges) {
  int lo[3], hi[3];
  for (int r = 0; r < 3; ++r) {
    lo[r] = std::max(cells.lo[r], 0);
    hi[r] = std::min(cells.hi[r], grid.dims[r] - 1);
    // Where the grid goes on past the block, an image there is at least this far in offset.
    edges.below[r] = lo[r] > 0 ? lo[r] + grid.offset_slack : -kNone;
    edges.above[r] = hi[r] < grid.dims[r] - 1 ? (hi[r] + 1) - grid.offset_slack : kNone;
  }
  BlockImages& block = *t.block;
  int count = 0;
  for (int i0 = lo[0]; i0 <= hi[0]; ++i0)
    for (int i1 = lo[1]; i1 <= hi[1]; ++i1) {
      // The cells along the last axis are consecutive, and so are their images. They are copied
      // in whole groups, each run from the start of a group, so that the sweeps read back whole
      // stores. A group may take images beyond the run, from other cells or far ones: they are
      // images all the same, and testing them changes no result.
      const std::int32_t first = t.image_start[at(grid.flat_cell(i0, i1, lo[2]))];
      const std::int32_t length = t.image_start[at(grid.flat_cell(i0, i1, hi[2]) + 1)] - first;
      if (length > BlockImages::kCapacity - BlockImages::kBlockReserve - count) return false;
      // Most runs fit two groups, which are copied without a test.
      copy_images(t.images, first, block, count);
      copy_images(t.images, first + kGroup, block, count + kGroup);
      for (std::int32_t k = 2 * kGroup; k < length; k += kGroup)
        copy_images(t.images, first + k, block, count + k);
      count += length;
    }
  // The last wide group is completed with images too far to pass any test.
  constexpr float kFar[BlockImages::kWideGroup] = {kFarOffset, kFarOffset, kFarOffset, kFarOffset,
                                                   kFarOffset, kFarOffset, kFarOffset, kFarOffset};
  constexpr std::uint32_t kNoCode[BlockImages::kWideGroup] = {};
  static_assert(BlockImages::kWideGroup == 8);
  std::memcpy(&block.x[at(count)], kFar, sizeof kFar);
  std::memcpy(&block.y[at(count)], kFar, sizeof kFar);
  std::memcpy(&block.z[at(count)], kFar, sizeof kFar);
  std::memcpy(&block.code[at(count)], kNoCode, sizeof kNoCode);
  block.count = count;
  return true;
}

void leave_unproven(const Grid& grid, SearchTables& t, int slot, Unproven& unproven) {
  t.pending[at(unproven.count++)] = t.slots[at(slot)].atom;
  unproven.needed = std::max(unproven.needed, grid.radius(t.slots[at(slot)].best));
}

// Computes the distances of the images other than the nearly nearest one whose quick offsets are
// within the reach of the best distance.
void try_others_within(const Grid& grid, SearchTables& t, int i) {
  Batch& b = *t.batch;
  const BlockImages& block = *t.block;
  const int nearest = b.sweep[at(i)].nearest;
  const int slot = b.slot[at(i)];
  const float* q = b.q[at(i)].data();
  double& best = b.best[at(i)];
  float reach = grid.reach_squared(best);
  for (int j = 0; j < block.count; ++j) {
    const std::uint32_t code = block.code[at(j)];
    if (j == nearest || static_cast<int>(code >> kTranslationBits) == slot ||
        quick_square(block, j, q) > reach)
      continue;
    const double d = distance_from(t, slot, code);
    if (d < best) {
      best = d;
      if (best == 0.0) return;
      reach = grid.reach_squared(best);
    }
  }
}

// Sweeps the block for every atom of the batch, kSweptTogether at a time, except an atom
// already at distance 0, which nothing can bring nearer.
void sweep_batch(const BlockImages& block, Batch& b) {
  const TogetherSweepFunction sweep_together = chosen_sweep_together();
  for (int i = 0; i < b.count; i += kSweptTogether) {
    const int count = std::min(kSweptTogether, b.count - i);
    const float* q[kSweptTogether];
    std::uint32_t self[kSweptTogether];
    for (int a = 0; a < count; ++a) {
      q[a] = b.q[at(i + a)].data();
      self[a] = static_cast<std::uint32_t>(b.slot[at(i + a)]);
    }
    sweep_together(block, count, q, self, &b.sweep[at(i)]);
  }
  for (int i = 0; i < b.count; ++i)
    if (!(b.best[at(i)] > 0.0)) b.sweep[at(i)] = SweepResult{};
}

// Searches the block gathered around the cells of the batch's atoms. Most atoms are settled
// there; the others are searched further outward, and those still unproven are left pending.
void search_batch(const Grid& grid, SearchTables& t, const BlockEdges& edges, Unproven& unproven) {
  Batch& b = *t.batch;
  const BlockImages& block = *t.block;
  for (int i = 0; i < b.count; ++i) {
    const int slot = b.slot[at(i)];
    const double* p = t.position[at(slot)].data();
    double beyond = kNone;
    for (int r = 0; r < 3; ++r) {
      const double offset = grid.offset(r, p[r]);
      b.q[at(i)][at(r)] = static_cast<float>(offset);
      beyond = std::min({beyond, offset - edges.below[r], edges.above[r] - offset});
    }
    b.beyond[at(i)] = beyond;
    b.best[at(i)] = t.slots[at(slot)].best;
  }
  sweep_batch(block, b);
  for (int i = 0; i < b.count; ++i) {
    const int slot = b.slot[at(i)];
    const SweepResult& sweep = b.sweep[at(i)];
    double& best = b.best[at(i)];
    if (sweep.nearest >= 0) {
      const double d = distance_from(t, slot, block.code[at(sweep.nearest)]);
      if (d < best) best = d;
      // Usually no other image is within the reach of the best distance.
      if (best > 0.0 && sweep.others_from <= std::bit_cast<std::int32_t>(grid.reach_squared(best)))
        try_others_within(grid, t, i);
    }
    const double reach = grid.radius(best);
    if (best == 0.0 ||
        (reach * grid.inverse_cell * (1.0 + kSlack) < b.beyond[at(i)] &&
         (reach <= grid.provable || reach <= grid.provable_at(t.position[at(slot)].data())))) {
      t.slots[at(slot)].best = best;
      continue;
    }
    Query query;
    query.slot = slot;
    query.p = t.position[at(slot)].data();
    query.from_target = t.slots[at(slot)].target;
    query.best = best;
    for (int r = 0; r < 3; ++r) query.q[r] = b.q[at(i)][at(r)];
    query.reach_squared = grid.reach_squared(best);
    if (!search_outward(grid, t, query)) leave_unproven(grid, t, slot, unproven);
  }
  b.count = 0;
}

}  // namespace

// The atoms share one block: the cells around theirs.
void search_cells(const Grid& grid, SearchTables& t, const IndexBox& cells, Unproven& unproven) {
  const int ncells = grid.cell_count();
  const int row = grid.flat_cell(cells.lo[0], cells.lo[1], 0);
  Batch& batch = *t.batch;
  batch.count = 0;
  BlockEdges edges;
  enum { kNotYet, kGathered, kTooCrowded } block = kNotYet;
  for (int half = 0; half < 2; ++half) {
    const int base = row + half * ncells;
    const int end_slot = t.slot_start[at(base + cells.hi[2] + 1)];
    for (int i = t.slot_start[at(base + cells.lo[2])]; i < end_slot; ++i) {
      if (!t.slots[at(i)].pending) continue;
      if (block == kNotYet) {
        IndexBox around = cells;
        for (int r = 0; r < 3; ++r) {
          --around.lo[r];
          ++around.hi[r];
        }
        block = gather_block(grid, t, around, edges) ? kGathered : kTooCrowded;
      }
      if (block == kTooCrowded) {
        // Too many images to gather: these atoms are searched one by one.
        if (!search_alone(grid, t, i)) leave_unproven(grid, t, i, unproven);
        continue;
      }
      batch.slot[at(batch.count++)] = i;
      if (batch.count == Batch::kSize) search_batch(grid, t, edges, unproven);
    }
  }
  if (batch.count > 0) search_batch(grid, t, edges, unproven);
}

}  // namespace lf::internal

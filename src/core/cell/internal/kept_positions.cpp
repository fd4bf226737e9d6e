#include "core/cell/internal/kept_positions.hpp"

#include "core/basics/table_index.hpp"

namespace lf::internal {
namespace {

// How far a new position's reach extends on each axis, in cell units. Two positions in the cell
// that are one atom differ on every axis, modulo 1, by at most the root of the tolerance,
// 1.0e-4, give or take a few units in the last place of the subtraction. The reach is half as
// much again, so the bucket of every such kept position falls within it whatever the rounding.
constexpr double kReach = 1.5e-4;

}  // namespace

KeptPositions::KeptPositions() {
  head_.fill(0);
}

void KeptPositions::clear() {
  for (int i = 0; i < count_; ++i) {
    const int slot = slot_[at(i)];
    if (slot >= 0) head_[at(slot)] = 0;
  }
  count_ = 0;
  outsider_count_ = 0;
  exact_.clear();
  by_bits_ = true;
  found_by_bits_ = false;
}

// Positions the bucket grid files: every coordinate in [0, 1], which is where the cell filling
// leaves all but coordinates computed far outside the cell. NaN fails the test.
bool KeptPositions::inside_cell(const Position& p) {
  for (double v : p)
    if (!(v >= 0.0 && v <= 1.0)) return false;
  return true;
}

// The buckets are shifted by half a bucket, so that the coordinates of special positions
// (multiples of 1/24) lie well inside one bucket and their reach stays in it. A coordinate v
// lies in bucket floor(256 v + 0.5) modulo 256, so 0.0 and 1.0 share bucket 0. All values
// floored here are positive, so the conversion to int floors them.
KeptPositions::Reach KeptPositions::reach_of(const Position& p) {
  Reach reach;
  for (std::size_t r = 0; r < 3; ++r) {
    const double scaled = p[r] * kAxisBuckets + 0.5;
    const int low = static_cast<int>(scaled - kReach * kAxisBuckets);
    const int high = static_cast<int>(scaled + kReach * kAxisBuckets);
    reach.low[r] = low;
    reach.two[r] = high != low;
  }
  return reach;
}

int KeptPositions::slot_of(int bx, int by, int bz) {
  constexpr unsigned kMask = kAxisBuckets - 1;
  const unsigned key = ((static_cast<unsigned>(bx) & kMask) << 16) |
                       ((static_cast<unsigned>(by) & kMask) << 8) |
                       (static_cast<unsigned>(bz) & kMask);
  return static_cast<int>((key * 2654435761u) >> (32 - kSlotBits));
}

bool KeptPositions::chain_holds(int slot, const Position& p, const Position* kept) const {
  for (int i = head_[at(slot)]; i != 0; i = next_[at(i - 1)])
    if (same_atom(p, kept[i - 1])) return true;
  return false;
}

bool KeptPositions::outsiders_hold(const Position& p, const Position* kept) const {
  for (int i = 0; i < outsider_count_; ++i)
    if (same_atom(p, kept[outsiders_[at(i)]])) return true;
  return false;
}

bool KeptPositions::holds_nearby(const Position& p, const Position* kept) const {
  if (!inside_cell(p)) {
    for (int i = 0; i < count_; ++i)
      if (same_atom(p, kept[i])) return true;
    return false;
  }
  const Reach reach = reach_of(p);
  for (int dx = 0; dx <= static_cast<int>(reach.two[0]); ++dx)
    for (int dy = 0; dy <= static_cast<int>(reach.two[1]); ++dy)
      for (int dz = 0; dz <= static_cast<int>(reach.two[2]); ++dz)
        if (chain_holds(slot_of(reach.low[0] + dx, reach.low[1] + dy, reach.low[2] + dz), p, kept))
          return true;
  return outsider_count_ != 0 && outsiders_hold(p, kept);
}

void KeptPositions::add(const Position& p) {
  if (count_ >= kCapacity) return;
  const auto i = static_cast<std::size_t>(count_);
  if (inside_cell(p)) {
    if (by_bits_) {
      exact_.add(p, count_);
      by_bits_ = found_by_bits_ || count_ < kKeptBeforeGivingUpBits;
    }
    const int slot = slot_of(static_cast<int>(p[0] * kAxisBuckets + 0.5),
                             static_cast<int>(p[1] * kAxisBuckets + 0.5),
                             static_cast<int>(p[2] * kAxisBuckets + 0.5));
    slot_[i] = static_cast<std::int16_t>(slot);
    next_[i] = head_[at(slot)];
    head_[at(slot)] = static_cast<std::int16_t>(count_ + 1);
  } else {
    slot_[i] = -1;
    outsiders_[at(outsider_count_++)] = static_cast<std::int16_t>(count_);
  }
  ++count_;
}

}  // namespace lf::internal

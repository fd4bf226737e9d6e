#pragma once
// The positions kept so far for one site, and the test whether a new position is one of them.
//
// Whether a new position is the same atom as a kept one is decided by same_atom
// (core/cell/same_atom.hpp). Testing every kept position costs the square of the site's images,
// which dominates a cell of many operations. So positions in the cell are also filed in a coarse
// grid of buckets, and only the kept positions in the buckets a new position can reach are tested,
// each with the same exact test: the decisions are those of testing every kept position. Before
// that, a position with the bits of a kept one is found by those bits (exact_positions.hpp).
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/cell/internal/exact_positions.hpp"
#include "core/cell/same_atom.hpp"

namespace lf::internal {

class KeptPositions {
 public:
  // Room for the positions of one site: one per operation at most.
  static constexpr int kCapacity = 200;

  KeptPositions();

  // Forgets the kept positions, touching only what they used.
  void clear();

  // Whether `p` is the same atom as a kept position. `kept` holds the kept positions in the
  // order they were added (the index refers to them by number, it does not copy them). Not
  // const: the index notes whether the site's duplicates are found by their bits.
  bool holds_same_atom(const Position& p, const Position* kept) {
    // Only positions in the cell are filed by their bits, so one found there is in the cell.
    if (by_bits_ && exact_.holds(p, kept)) {
      found_by_bits_ = true;
      return true;
    }
    return holds_nearby(p, kept);
  }

  // Files `p`, which the caller has placed at kept[count()]. Nothing is filed beyond the
  // capacity; the caller keeps to it.
  void add(const Position& p);

  int count() const { return count_; }

 private:
  // Buckets per cell axis; a power of two so that scaling a coordinate by it is exact.
  static constexpr int kAxisBuckets = 256;
  // Chain heads of the bucket table, a power of two well above the capacity.
  static constexpr int kSlotBits = 10;
  static constexpr int kSlots = 1 << kSlotBits;

  struct Reach {
    // Bucket number on each axis of the low end of the reach; the high end is the next bucket
    // when `two` is set for that axis.
    int low[3];
    bool two[3];
  };

  static bool inside_cell(const Position& p);
  static Reach reach_of(const Position& p);
  static int slot_of(int bx, int by, int bz);
  // The test without the bits: every kept position for a position outside the cell, else the
  // chains of the buckets its reach touches and the kept positions outside the cell.
  bool holds_nearby(const Position& p, const Position* kept) const;
  bool chain_holds(int slot, const Position& p, const Position* kept) const;
  bool outsiders_hold(const Position& p, const Position* kept) const;

  int count_ = 0;
  // Chains of the positions in each slot: head_[slot] and next_[i] hold a position's number
  // plus one, 0 ending the chain.
  std::array<std::int16_t, kSlots> head_;
  std::array<std::int16_t, kCapacity> next_;
  std::array<std::int16_t, kCapacity> slot_;  // slot of each filed position, -1 for outsiders
  // Kept positions outside the cell (or not numbers), tested against every new position.
  std::array<std::int16_t, kCapacity> outsiders_;
  int outsider_count_ = 0;
  // The positions in the cell again, by their bits, unless the site's first positions were
  // never found that way: a site in a general position has no duplicates, and once this many
  // positions are kept without one found by its bits, neither its later positions are filed by
  // their bits nor is that test asked again (a duplicate of them is still found in the buckets).
  static constexpr int kKeptBeforeGivingUpBits = 32;
  ExactPositions exact_;
  bool by_bits_ = true;
  bool found_by_bits_ = false;
  static_assert(ExactPositions::kCapacity == kCapacity);
};

}  // namespace lf::internal

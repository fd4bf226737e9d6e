#pragma once
// The kept positions of one site filed by their exact bits.
//
// The images of a site on a special position that are one atom are, but for a few, the same
// coordinates to the last bit: the site table holds special positions exactly, and the
// operations move them by whole coefficients and exact twelfths. A position whose bits are a
// kept one's is the same atom (same_atom of a finite position and itself holds), so that test
// decides most duplicates without the reach of the bucket grid; a position it does not find is
// left to the grid.
#include <array>
#include <bit>
#include <cstdint>

#include "core/cell/same_atom.hpp"

namespace lf::internal {

class ExactPositions {
 public:
  // Room for the positions of one site, as KeptPositions holds them.
  static constexpr int kCapacity = 200;

  ExactPositions();

  // Forgets the filed positions, touching only the slots they used.
  void clear();

  // Whether `p` has the bits of a filed position. `kept` holds the positions in the order they
  // were filed. Inline: it is asked for nearly every image of a cell of many operations.
  bool holds(const Position& p, const Position* kept) const {
    for (unsigned slot = slot_of(p); slots_[slot] != 0; slot = (slot + 1) % kSlots)
      if (same_bits(p, kept[slots_[slot] - 1])) return true;
    return false;
  }

  // Files `p`, placed by the caller at kept[number], with number the count of earlier ones.
  // Nothing is filed beyond the capacity.
  void add(const Position& p, int number);

 private:
  static constexpr int kSlotBits = 10;
  static constexpr int kSlots = 1 << kSlotBits;

  // The coordinates of special positions differ mostly in their high bits, which the
  // multiplication carries into the top of the word.
  static unsigned slot_of(const Position& p) {
    const std::uint64_t mixed = std::bit_cast<std::uint64_t>(p[0]) +
                                3 * std::bit_cast<std::uint64_t>(p[1]) +
                                7 * std::bit_cast<std::uint64_t>(p[2]);
    return static_cast<unsigned>((mixed * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));
  }
  static bool same_bits(const Position& a, const Position& b) {
    return std::bit_cast<std::uint64_t>(a[0]) == std::bit_cast<std::uint64_t>(b[0]) &&
           std::bit_cast<std::uint64_t>(a[1]) == std::bit_cast<std::uint64_t>(b[1]) &&
           std::bit_cast<std::uint64_t>(a[2]) == std::bit_cast<std::uint64_t>(b[2]);
  }

  // Each slot holds a filed position's number plus one, 0 when empty; collisions go to the
  // next slots.
  std::array<std::int16_t, kSlots> slots_;
  std::array<std::int16_t, kCapacity> used_;  // the slot of each filed position
  int count_ = 0;
};

}  // namespace lf::internal

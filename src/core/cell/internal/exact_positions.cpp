#include "core/cell/internal/exact_positions.hpp"

#include <bit>

#include "core/basics/table_index.hpp"

namespace lf::internal {
namespace {

bool same_bits(const Position& a, const Position& b) {
  return std::bit_cast<std::uint64_t>(a[0]) == std::bit_cast<std::uint64_t>(b[0]) &&
         std::bit_cast<std::uint64_t>(a[1]) == std::bit_cast<std::uint64_t>(b[1]) &&
         std::bit_cast<std::uint64_t>(a[2]) == std::bit_cast<std::uint64_t>(b[2]);
}

}  // namespace

ExactPositions::ExactPositions() {
  slots_.fill(0);
}

void ExactPositions::clear() {
  for (int i = 0; i < count_; ++i) slots_[at(used_[at(i)])] = 0;
  count_ = 0;
}

// The coordinates of special positions differ mostly in their high bits, which the
// multiplication carries into the top of the word.
unsigned ExactPositions::slot_of(const Position& p) {
  const std::uint64_t mixed = std::bit_cast<std::uint64_t>(p[0]) +
                              3 * std::bit_cast<std::uint64_t>(p[1]) +
                              7 * std::bit_cast<std::uint64_t>(p[2]);
  return static_cast<unsigned>((mixed * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));
}

bool ExactPositions::holds(const Position& p, const Position* kept) const {
  for (unsigned slot = slot_of(p); slots_[slot] != 0; slot = (slot + 1) % kSlots)
    if (same_bits(p, kept[slots_[slot] - 1])) return true;
  return false;
}

void ExactPositions::add(const Position& p, int number) {
  if (count_ >= kCapacity) return;
  unsigned slot = slot_of(p);
  while (slots_[slot] != 0) slot = (slot + 1) % kSlots;
  slots_[slot] = static_cast<std::int16_t>(number + 1);
  used_[at(count_++)] = static_cast<std::int16_t>(slot);
}

}  // namespace lf::internal

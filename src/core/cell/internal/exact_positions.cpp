/*
 * Adds to and empties a linearly probed hash table, logging each slot taken so that clearing costs
 * only the positions filed.
 */
#include "core/cell/internal/exact_positions.hpp"

#include "core/basics/table_index.hpp"

namespace lf::internal {

ExactPositions::ExactPositions() {
  slots_.fill(0);
}

void ExactPositions::clear() {
  for (int i = 0; i < count_; ++i) slots_[at(used_[at(i)])] = 0;
  count_ = 0;
}

void ExactPositions::add(const Position& p, int number) {
  if (count_ >= kCapacity) return;
  // At most 200 of the 1024 slots fill, so the probe always meets an empty one.
  unsigned slot = slot_of(p);
  while (slots_[slot] != 0) slot = (slot + 1) % kSlots;
  slots_[slot] = static_cast<std::int16_t>(number + 1);
  used_[at(count_++)] = static_cast<std::int16_t>(slot);
}

}  // namespace lf::internal

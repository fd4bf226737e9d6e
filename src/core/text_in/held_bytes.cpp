/*
 * Room only grows, to exactly what is asked, and growing moves the held bytes, so earlier pointers
 * and views into them end.
 */
#include "core/text_in/held_bytes.hpp"

#include <cstring>

namespace lf {

void HeldBytes::reserve(std::size_t room) {
  if (room <= capacity_) return;
  std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(room);
  if (size_ > 0) std::memcpy(larger.get(), room_.get(), size_);
  room_ = std::move(larger);
  capacity_ = room;
}

void HeldBytes::assign(std::string_view bytes) {
  // Emptied first so that reserve copies no old bytes into a larger block.
  size_ = 0;
  reserve(bytes.size());
  if (!bytes.empty()) std::memcpy(room_.get(), bytes.data(), bytes.size());
  size_ = bytes.size();
}

}  // namespace lf

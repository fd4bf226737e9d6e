#pragma once
// The bytes of an input held in memory, in room that nothing is written to before a read fills
// it: a string's resize writes zeros over all of its new room first, which was most of the
// work of holding a file of a few kilobytes.
#include <cstddef>
#include <memory>
#include <string_view>

namespace lf {

class HeldBytes {
 public:
  // Room for at least `room` bytes in all; the bytes held stay, the room after them is unwritten.
  void reserve(std::size_t room);
  // Holds the first `size` bytes of the room, as a read left them; `size` fits the room.
  void hold(std::size_t size) { size_ = size; }
  // Holds a copy of `bytes` instead of what it held.
  void assign(std::string_view bytes);
  void clear() { size_ = 0; }

  char* room() { return room_.get(); }
  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {room_.get(), size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: read as text everywhere
  friend bool operator==(const HeldBytes& held, std::string_view bytes) {
    return held.view() == bytes;
  }

 private:
  std::unique_ptr<char[]> room_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace lf

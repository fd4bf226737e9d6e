#include "core/run/scratch.hpp"

#include <new>

#include "core/run/record_memory.hpp"

namespace lf {

std::byte* Scratch::reserve(std::size_t bytes) {
  if (bytes > size_) {
    // The old memory goes first, so that the two are never held at once.
    release();
    // Left uninitialised: pages a step never touches cost nothing.
    try {
      memory_ = static_cast<std::byte*>(allocate_record_memory(bytes));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    size_ = bytes;
  }
  return memory_;
}

void Scratch::release() {
  if (memory_ != nullptr) release_record_memory(memory_, size_);
  memory_ = nullptr;
  size_ = 0;
}

void Scratch::prepare(const void* from, std::size_t bytes) {
  prepare_for_writing(from, bytes);
}

}  // namespace lf

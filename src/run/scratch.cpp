#include "run/scratch.hpp"

#include <new>

namespace lf {

std::byte* Scratch::reserve(std::size_t bytes) {
  if (bytes > size_) {
    // The old memory goes first, so that the two are never held at once.
    memory_.reset();
    size_ = 0;
    // Left uninitialised: pages a step never touches cost nothing.
    memory_.reset(new (std::nothrow) std::byte[bytes]);
    if (memory_ == nullptr) return nullptr;
    size_ = bytes;
  }
  return memory_.get();
}

}  // namespace lf

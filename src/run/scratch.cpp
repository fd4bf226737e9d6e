#include "run/scratch.hpp"

#include <cstdint>
#include <new>

#include "run/record_memory.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // Below this a system call costs about as much as the faults it saves.
  constexpr std::size_t kPreparedAtLeast = std::size_t{16} << 10;
  if (bytes < kPreparedAtLeast) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(from) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(from) + bytes + page - 1) & ~(page - 1);
  // A system that cannot do it says so, and the pages are mapped as they are written.
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  static_cast<void>(from);
  static_cast<void>(bytes);
#endif
}

}  // namespace lf

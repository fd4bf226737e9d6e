#include "thread_heap.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace lf::python {
namespace {

// Below the size the allocator maps on its own (128 KiB at first), so that the pieces come
// from the arena.
constexpr std::size_t kPiece = std::size_t{32} << 10;
constexpr std::size_t kPage = 4096;  // the smallest page size: a write this often touches each

void free_memory(void* memory) {
  std::free(memory);
}

}  // namespace

HeapRoomKeeper touch_heap_room(std::size_t bytes) noexcept {
  HeapRoomKeeper keeper(nullptr, &free_memory);
  std::vector<void*> pieces;
  try {
    pieces.reserve(bytes / kPiece + 1);
  } catch (const std::bad_alloc&) {
    return keeper;
  }
  for (std::size_t touched = 0; touched < bytes; touched += kPiece) {
    void* piece = std::malloc(kPiece);
    if (piece == nullptr) break;
    // A write to each page, which no compiler may leave out as a store to memory about to
    // be freed.
    for (std::size_t page = 0; page < kPiece; page += kPage)
      static_cast<volatile char*>(piece)[page] = 0;
    pieces.push_back(piece);
  }
  // Freed memory that reaches the top of the arena is given back to the system; below a block
  // still in use it stays in the arena, its pages mapped, for the next allocations. The piece
  // kept is the highest, the one the others lie below.
  const auto highest = std::max_element(pieces.begin(), pieces.end(), std::less<void*>());
  if (highest == pieces.end()) return keeper;
  keeper.reset(*highest);
  pieces.erase(highest);
  for (void* piece : pieces) std::free(piece);
  return keeper;
}

}  // namespace lf::python

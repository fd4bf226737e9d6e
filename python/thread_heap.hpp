#pragma once
// Room in the calling thread's part of the heap, touched ahead of the conversions that will
// want it. A worker's results (outputs and arrays, a few hundred kilobytes held at once until
// the reader takes them) come from its thread's malloc arena, which grows page by page the
// first time; afterwards they reuse what the reader freed.
#include <cstddef>
#include <memory>

namespace lf::python {

// The heap a thread's results take while they wait for the reader: a worker is up to 16 results
// ahead, a few kilobytes to a few hundred each.
inline constexpr std::size_t kRoomForResults = std::size_t{1} << 20;

// What keeps the room: while it is held, the allocator keeps the room for this thread's later
// allocations instead of giving the pages back to the system.
using HeapRoomKeeper = std::unique_ptr<void, void (*)(void*)>;

// Touches about `bytes` of heap on the calling thread and frees them again, all but the piece
// above them, which is kept (returned); with nothing to give, it touches nothing.
HeapRoomKeeper touch_heap_room(std::size_t bytes) noexcept;

}  // namespace lf::python

#pragma once
// Working memory that a step borrows for its own tables. It grows when a step needs more than it
// holds and is never shrunk, and a record keeps it from run to run, so a record that serves many
// runs allocates only while its inputs grow. Nothing in it survives from one use to the next.
#include <cstddef>

namespace lf {

class Scratch {
 public:
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { release(); }

  // Alignment of the memory handed out.
  static constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

  // At least `bytes` bytes, not initialised; nullptr when that much cannot be had. The memory is
  // had as a run record's is: in whole huge pages where the system offers them, so that a step
  // that writes one stretch of it from its start maps that stretch at once.
  std::byte* reserve(std::size_t bytes);

  // Says that the `bytes` bytes from `from`, memory a scratch handed out, are all about to be
  // written, so that the system maps their pages in one step instead of one page fault at a
  // time (on a virtual machine a fault costs far more than writing the page). Does nothing for
  // a few pages, or where the system cannot do it (core/run/record_memory.hpp, where every dealing
  // with pages is).
  static void prepare(const void* from, std::size_t bytes);

 private:
  void release();

  std::byte* memory_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace lf

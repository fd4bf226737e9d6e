#include "core/run/record_memory.hpp"

#include <atomic>
#include <cstdint>
#include <new>

// Under AddressSanitizer memory comes from the ordinary heap, where overruns are caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LATTICEFILLER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LATTICEFILLER_ADDRESS_SANITIZER 1
#endif

// A plain build (core/basics/plain_build.hpp) takes the ordinary heap too.
#if defined(__linux__) && !defined(LATTICEFILLER_ADDRESS_SANITIZER) && !defined(LATTICEFILLER_PLAIN)
#define LATTICEFILLER_HUGE_PAGES 1
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace lf {

#if defined(LATTICEFILLER_HUGE_PAGES)

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::atomic<bool> huge_pages_wanted{true};

std::size_t whole_huge_pages(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

// A mapping of whole huge pages that starts on a huge page: a larger one is mapped and what lies
// outside the aligned part is given back. The pages are asked to be huge; a system that has none
// to give maps ordinary ones.
void* allocate_record_memory(std::size_t bytes) {
  const std::size_t size = whole_huge_pages(bytes);
  void* mapped =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = aligned + size;
  const std::uintptr_t mapped_end = start + size + kHugePage;
  if (mapped_end > end) ::munmap(reinterpret_cast<void*>(end), mapped_end - end);
  void* memory = reinterpret_cast<void*>(aligned);
  if (huge_pages_wanted.load(std::memory_order_relaxed)) ::madvise(memory, size, MADV_HUGEPAGE);
  return memory;
}

void map_records_in_ordinary_pages() noexcept {
  huge_pages_wanted.store(false, std::memory_order_relaxed);
}

void release_record_memory(void* memory, std::size_t bytes) noexcept {
  ::munmap(memory, whole_huge_pages(bytes));
}

void prepare_for_writing(const void* from, std::size_t bytes) noexcept {
#if defined(MADV_POPULATE_WRITE)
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

#else

void* allocate_record_memory(std::size_t bytes) {
  return ::operator new(bytes);
}

void release_record_memory(void* memory, std::size_t) noexcept {
  ::operator delete(memory);
}

void map_records_in_ordinary_pages() noexcept {}

void prepare_for_writing(const void*, std::size_t) noexcept {}

#endif

}  // namespace lf

#include "run/record_memory.hpp"

#include <new>

// Under AddressSanitizer a record comes from the ordinary heap, where overruns are caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LATTICEFILLER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LATTICEFILLER_ADDRESS_SANITIZER 1
#endif

#if defined(__linux__) && !defined(LATTICEFILLER_ADDRESS_SANITIZER)
#include <sys/mman.h>

#include <cstdint>

namespace lf {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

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
  ::madvise(memory, size, MADV_HUGEPAGE);
  return memory;
}

void release_record_memory(void* memory, std::size_t bytes) noexcept {
  ::munmap(memory, whole_huge_pages(bytes));
}

}  // namespace lf

#else

namespace lf {

void* allocate_record_memory(std::size_t bytes) {
  return ::operator new(bytes);
}

void release_record_memory(void* memory, std::size_t) noexcept {
  ::operator delete(memory);
}

}  // namespace lf

#endif

#pragma once
// Memory for run records. A record is about a megabyte of tables, and a large input touches most
// of it: one page at a time, that is a few hundred page faults, each of which costs far more
// than the work done on the page on a virtual machine. Where the system offers transparent huge
// pages, a record is given whole huge pages, so that the first touch maps all of it at once.
#include <cstddef>

namespace lf {

// At least `bytes` bytes aligned for any object; throws std::bad_alloc when they cannot be had.
void* allocate_record_memory(std::size_t bytes);
// Gives back what allocate_record_memory(bytes) gave.
void release_record_memory(void* memory, std::size_t bytes) noexcept;

}  // namespace lf

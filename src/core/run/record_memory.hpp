#pragma once
// Memory for run records and the search's working memory, and every dealing with the system's
// pages: the one place that maps, advises and gives back pages.
//
// A record is about a megabyte of tables, and a large input touches most of it: one page at a
// time, that is a few hundred page faults, each of which costs far more than the work done on
// the page on a virtual machine. Where the system offers transparent huge pages, a record is
// given whole huge pages, so that the first touch maps all of it at once. The plain way, taken
// in a plain build (core/basics/plain_build.hpp), under AddressSanitizer (whose heap catches
// overruns) and on other systems, is the ordinary heap.
#include <cstddef>

namespace lf {

// At least `bytes` bytes aligned for any object; throws std::bad_alloc when they cannot be had.
void* allocate_record_memory(std::size_t bytes);
// Gives back what allocate_record_memory(bytes) gave.
void release_record_memory(void* memory, std::size_t bytes) noexcept;

// From now on, for the whole process, records and working memory are mapped in ordinary pages
// rather than asked for as huge ones. For a process that makes a few records once and keeps
// them (the Python module): there the first touch of a huge page, which clears 2 MB and may
// wait while the system gathers one, is paid by the first conversions of every thread at
// once, and costs more than the page faults it saves. Safe to call from any thread at any
// time; memory had before keeps its pages.
void map_records_in_ordinary_pages() noexcept;

// Says that the `bytes` bytes from `from`, memory allocate_record_memory gave, are all about to
// be written, so that the system maps their pages in one step instead of one page fault at a
// time. Does nothing for a few pages, in the plain way, or where the system cannot do it.
void prepare_for_writing(const void* from, std::size_t bytes) noexcept;

}  // namespace lf

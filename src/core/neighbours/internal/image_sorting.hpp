#pragma once
// Sorting the images of one grid cell, in place, along one axis of their offsets.
#include <cstdint>
#include <span>

#include "core/neighbours/internal/search_tables.hpp"

namespace lf::internal {

// The offsets of the images along axis r.
std::span<const float> image_column(const SearchTables& t, int r);

// Sorts the `count` images from `first` by their offsets along `axis`, which lie from `lo` to
// `hi` (the box of these images), with no memory beyond the tables and a few hundred counters:
// first into buckets of equal width along the axis, each then sorted on its own, so that about
// n steps do what n log n did, and n log n steps on any input. The offsets are finite, so the
// order is total.
void sort_cell_images(SearchTables& t, int axis, float lo, float hi, std::int32_t first,
                      std::int32_t count);

}  // namespace lf::internal

#include "core/neighbours/internal/image_sorting.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "core/basics/table_index.hpp"

namespace lf::internal {
namespace {

void swap_images(SearchTables& t, std::int32_t a, std::int32_t b) {
  std::swap(t.images.x[at(a)], t.images.x[at(b)]);
  std::swap(t.images.y[at(a)], t.images.y[at(b)]);
  std::swap(t.images.z[at(a)], t.images.z[at(b)]);
  std::swap(t.images.code[at(a)], t.images.code[at(b)]);
}

// Moves the root of a heap of `count` images starting at `first` down to its place, the heap
// being ordered by `key` (the greatest on top).
void sift_down(SearchTables& t, std::span<const float> key, std::int32_t first, std::int32_t root,
               std::int32_t count) {
  for (;;) {
    std::int32_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && key[at(first + child)] < key[at(first + child + 1)]) ++child;
    if (!(key[at(first + root)] < key[at(first + child)])) return;
    swap_images(t, first + root, first + child);
    root = child;
  }
}

// Heap-sorts the images first..first+count-1 by `key`: n log n steps whatever the order.
void heap_sort_images(SearchTables& t, std::span<const float> key, std::int32_t first,
                      std::int32_t count) {
  for (std::int32_t root = count / 2; root-- > 0;) sift_down(t, key, first, root, count);
  for (std::int32_t end = count; end-- > 1;) {
    swap_images(t, first, first + end);
    sift_down(t, key, first, 0, end);
  }
}

// Insertion-sorts the images lo..hi-1 by `key`, for short runs.
void insertion_sort_images(SearchTables& t, std::span<const float> key, std::int32_t lo,
                           std::int32_t hi) {
  for (std::int32_t i = lo + 1; i < hi; ++i)
    for (std::int32_t j = i; j > lo && key[at(j)] < key[at(j - 1)]; --j) swap_images(t, j, j - 1);
}

// Splits the images lo..hi-1 (at least three) around the median of the first, middle and last
// keys: returns m with keys below m no greater than those from m on, lo < m < hi.
std::int32_t partition_images(SearchTables& t, std::span<const float> key, std::int32_t lo,
                              std::int32_t hi) {
  const std::int32_t mid = lo + (hi - lo) / 2;
  if (key[at(mid)] < key[at(lo)]) swap_images(t, mid, lo);
  if (key[at(hi - 1)] < key[at(lo)]) swap_images(t, hi - 1, lo);
  if (key[at(hi - 1)] < key[at(mid)]) swap_images(t, hi - 1, mid);
  const float pivot = key[at(mid)];
  std::int32_t i = lo - 1;
  std::int32_t j = hi;
  for (;;) {  // Hoare's scheme: the first and last keys stop both scans inside the range
    do ++i;
    while (key[at(i)] < pivot);
    do --j;
    while (pivot < key[at(j)]);
    if (i >= j) return j + 1;
    swap_images(t, i, j);
  }
}

// Sorts the images of a cell by `key`, in place, with no memory beyond the tables: a quicksort
// that turns to the heap sort when it splits badly too often, so n log n steps on any input.
// The coordinates are finite, so the order is total.
void sort_images(SearchTables& t, std::span<const float> key, std::int32_t first,
                 std::int32_t count) {
  constexpr std::int32_t kShortRun = 16;
  std::int32_t lo = first;
  std::int32_t hi = first + count;
  int depth = 2 * static_cast<int>(std::bit_width(static_cast<std::uint32_t>(count)));
  while (hi - lo > kShortRun) {
    if (depth-- == 0) return heap_sort_images(t, key, lo, hi - lo);
    const std::int32_t m = partition_images(t, key, lo, hi);
    // The shorter side is sorted first, so the nesting stays below log2 of the count.
    if (m - lo < hi - m) {
      sort_images(t, key, lo, m - lo);
      lo = m;
    } else {
      sort_images(t, key, m, hi - m);
      hi = m;
    }
  }
  insertion_sort_images(t, key, lo, hi);
}

// The buckets of the first step: about one for every eight images, at most this many.
constexpr std::int32_t kMostBuckets = 1024;
constexpr std::int32_t kImagesPerBucket = 8;

// Puts the images first..first+count-1 into `nbuckets` runs by bucket, in place (each image moved
// at most once into its run), and leaves where each run ends in `end`. The bucket of an image is
// monotone in its key, so the runs lie in the order of the keys.
void spread_into_buckets(SearchTables& t, std::span<const float> key, std::int32_t first,
                         std::int32_t count, float lo, double scale, std::int32_t nbuckets,
                         std::array<std::int32_t, kMostBuckets>& end) {
  const auto bucket = [&](std::int32_t i) {
    const double place = (static_cast<double>(key[at(i)]) - lo) * scale;
    return std::min(static_cast<std::int32_t>(std::max(place, 0.0)), nbuckets - 1);
  };
  std::array<std::int32_t, kMostBuckets> next{};
  for (std::int32_t i = first; i < first + count; ++i) ++end[at(bucket(i))];
  std::int32_t start = first;
  for (std::int32_t b = 0; b < nbuckets; ++b) {
    next[at(b)] = start;
    start += end[at(b)];
    end[at(b)] = start;
  }
  for (std::int32_t b = 0; b < nbuckets; ++b)
    while (next[at(b)] < end[at(b)]) {
      const std::int32_t i = next[at(b)];
      const std::int32_t home = bucket(i);
      if (home == b)
        ++next[at(b)];
      else
        swap_images(t, i, next[at(home)]++);
    }
}

}  // namespace

std::span<const float> image_column(const SearchTables& t, int r) {
  return r == 0 ? t.images.x : r == 1 ? t.images.y : t.images.z;
}

void sort_cell_images(SearchTables& t, int axis, float lo, float hi, std::int32_t first,
                      std::int32_t count) {
  const std::span<const float> key = image_column(t, axis);
  const std::int32_t nbuckets = std::min(kMostBuckets, count / kImagesPerBucket);
  const double width = static_cast<double>(hi) - lo;
  if (nbuckets < 2 || !(width > 0.0)) return sort_images(t, key, first, count);
  std::array<std::int32_t, kMostBuckets> end{};
  spread_into_buckets(t, key, first, count, lo, nbuckets / width, nbuckets, end);
  std::int32_t start = first;
  for (std::int32_t b = 0; b < nbuckets; ++b) {
    sort_images(t, key, start, end[at(b)] - start);
    start = end[at(b)];
  }
}

}  // namespace lf::internal

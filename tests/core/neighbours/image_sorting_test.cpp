#include "core/neighbours/internal/image_sorting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace lf::internal {
namespace {

// Image columns of `count` images, the other two offsets and the code derived from the sorted
// one's place in the input, so that the sorting is seen to move whole images.
struct Columns {
  std::vector<float> x, y, z;
  std::vector<std::uint32_t> code;
  SearchTables tables;
  explicit Columns(int count) : x(count), y(count), z(count), code(count) {
    tables.images = {x, y, z, code};
  }
};

float uniform(std::mt19937& rng, float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(rng() >> 8) * 0x1.0p-24f;
}

// Keys of every kind of cell: spread evenly, crowded into one bucket with a few far ones, all
// equal, at the two ends of the box only, and a few distinct values repeated.
enum class Keys { kSpread, kCrowded, kEqual, kEnds, kFewValues };

float key_for(Keys kind, std::mt19937& rng, int i) {
  switch (kind) {
    case Keys::kSpread:
      return uniform(rng, 2.0f, 9.0f);
    case Keys::kCrowded:
      return i % 97 == 0 ? uniform(rng, 2.0f, 9.0f) : uniform(rng, 5.0f, 5.0001f);
    case Keys::kEqual:
      return 4.25f;
    case Keys::kEnds:
      return i % 2 == 0 ? 2.0f : 9.0f;
    case Keys::kFewValues:
      return 2.0f + static_cast<float>(rng() % 5);
  }
  return 0.0f;
}

// Every cell comes out ordered by its key along the axis, each image whole, the images before
// and after the cell untouched.
TEST(ImageSorting, SortsWholeImagesAlongTheAxis) {
  std::mt19937 rng(31);
  for (const Keys kind :
       {Keys::kSpread, Keys::kCrowded, Keys::kEqual, Keys::kEnds, Keys::kFewValues})
    for (const int count : {0, 1, 15, 16, 17, 40, 300, 2000, 9000})
      for (const int axis : {0, 1, 2}) {
        const int first = 3;
        Columns c(count + 2 * first);
        std::vector<float>* columns[3] = {&c.x, &c.y, &c.z};
        float lo = 1.0e30f, hi = -1.0e30f;
        for (int i = 0; i < count + 2 * first; ++i) {
          const auto n = static_cast<std::size_t>(i);
          const float key = key_for(kind, rng, i);
          (*columns[axis])[n] = key;
          (*columns[(axis + 1) % 3])[n] = -key;
          (*columns[(axis + 2) % 3])[n] = static_cast<float>(i);
          c.code[n] = static_cast<std::uint32_t>(i);
          if (i >= first && i < first + count) {
            lo = std::min(lo, key);
            hi = std::max(hi, key);
          }
        }
        sort_cell_images(c.tables, axis, lo, hi, first, count);
        const std::string what = "kind " + std::to_string(static_cast<int>(kind)) + " count " +
                                 std::to_string(count) + " axis " + std::to_string(axis);
        std::vector<bool> seen(static_cast<std::size_t>(count + 2 * first), false);
        for (int i = 0; i < count + 2 * first; ++i) {
          const auto n = static_cast<std::size_t>(i);
          const auto was = c.code[n];
          ASSERT_EQ((*columns[(axis + 2) % 3])[n], static_cast<float>(was)) << what;
          ASSERT_EQ((*columns[(axis + 1) % 3])[n], -(*columns[axis])[n]) << what;
          if (i < first || i >= first + count) {
            ASSERT_EQ(was, static_cast<std::uint32_t>(i)) << what;
            continue;
          }
          ASSERT_GE(was, static_cast<std::uint32_t>(first)) << what;
          ASSERT_LT(was, static_cast<std::uint32_t>(first + count)) << what;
          ASSERT_FALSE(seen[was]) << what;
          seen[was] = true;
          if (i > first) {
            ASSERT_LE((*columns[axis])[n - 1], (*columns[axis])[n]) << what;
          }
        }
      }
}

}  // namespace
}  // namespace lf::internal

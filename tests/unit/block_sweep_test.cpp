#include "cell/block_sweep.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

namespace lf {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float uniform(std::mt19937& rng, float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(rng() >> 8) * 0x1.0p-24f;
}

// A block of `count` images around offset 5 in each axis, some of them the atom's own (slot 7)
// and some coincident with it, completed to whole groups with far images.
void fill(BlockImages& block, int count, std::mt19937& rng) {
  block.count = count;
  const int end = (count + BlockImages::kGroup - 1) / BlockImages::kGroup * BlockImages::kGroup;
  for (int j = 0; j < end; ++j) {
    const auto i = static_cast<std::size_t>(j);
    const bool far = j >= count;
    block.x[i] = far ? kFarOffset : uniform(rng, 3.0f, 7.0f);
    block.y[i] = far ? kFarOffset : uniform(rng, 3.0f, 7.0f);
    block.z[i] = far ? kFarOffset : uniform(rng, 3.0f, 7.0f);
    if (!far && rng() % 5 == 0) block.x[i] = block.y[i] = block.z[i] = 5.0f;
    const std::uint32_t slot = far ? 0 : (rng() % 4 == 0 ? 7 : rng() % 50);
    block.code[i] = slot << BlockImages::kSlotShift | (rng() % 125);
  }
}

// The vectorised sweep and count give exactly what the plain loops give: the same marked
// squares, the same image, the same counts, at every reach including the infinite one.
TEST(BlockSweep, VectorisedSweepMatchesThePlainLoops) {
  std::mt19937 rng(17);
  auto vectorised = std::make_unique<BlockImages>();
  auto plain = std::make_unique<BlockImages>();
  auto vectorised_squares = std::make_unique<BlockSquares>();
  auto plain_squares = std::make_unique<BlockSquares>();
  const float q[3] = {5.0f, 5.0f, 5.0f};
  for (int round = 0; round < 2000; ++round) {
    const int count = static_cast<int>(rng() % 70);
    std::mt19937 same = rng;
    fill(*vectorised, count, rng);
    fill(*plain, count, same);
    const int place = sweep_block(*vectorised, q, 7, *vectorised_squares);
    ASSERT_EQ(place, sweep_block_plainly(*plain, q, 7, *plain_squares)) << "round " << round;
    for (int j = 0; j < count; ++j)
      ASSERT_EQ(vectorised_squares->pattern[static_cast<std::size_t>(j)],
                plain_squares->pattern[static_cast<std::size_t>(j)]);
    for (float reach : {0.0f, 0.5f, 2.0f, 40.0f, std::numeric_limits<float>::max(), kInf})
      ASSERT_EQ(count_within(*vectorised, *vectorised_squares, reach),
                count_within_plainly(*plain, *plain_squares, reach))
          << "round " << round << " reach " << reach;
  }
}

// The image found is one of the nearest but for the low bits of the squares; the atom's own
// images and the far ones are never found.
TEST(BlockSweep, FindsANearestImageAndPassesOverOwnAndFarOnes) {
  std::mt19937 rng(23);
  auto block = std::make_unique<BlockImages>();
  auto squares = std::make_unique<BlockSquares>();
  const float q[3] = {5.0f, 5.0f, 5.0f};
  for (int round = 0; round < 2000; ++round) {
    const int count = static_cast<int>(rng() % 70);
    fill(*block, count, rng);
    const int place = sweep_block(*block, q, 7, *squares);
    std::int32_t least = kOwnImage;
    for (int j = 0; j < count; ++j)
      if ((block->code[static_cast<std::size_t>(j)] >> BlockImages::kSlotShift) != 7)
        least = std::min(least, squares->pattern[static_cast<std::size_t>(j)]);
    if (least == kOwnImage) {
      EXPECT_EQ(place, -1);
      continue;
    }
    ASSERT_GE(place, 0);
    ASSERT_LT(place, count);
    const std::int32_t found = squares->pattern[static_cast<std::size_t>(place)];
    EXPECT_NE(block->code[static_cast<std::size_t>(place)] >> BlockImages::kSlotShift, 7u);
    EXPECT_LE(found - least, BlockImages::kCapacity - 1) << "round " << round;
  }
  // Only the atom's own images.
  fill(*block, 9, rng);
  for (int j = 0; j < 9; ++j) block->code[static_cast<std::size_t>(j)] = 7u << 7;
  EXPECT_EQ(sweep_block(*block, q, 7, *squares), -1);
  EXPECT_EQ(count_within(*block, *squares, 1.0e6f), 0);
  block->count = 0;
  EXPECT_EQ(sweep_block(*block, q, 7, *squares), -1);
}

}  // namespace
}  // namespace lf

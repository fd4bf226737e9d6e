#include "core/neighbours/internal/block_sweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

namespace lf::internal {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float uniform(std::mt19937& rng, float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(rng() >> 8) * 0x1.0p-24f;
}

// A block of `count` images around offset 5 in each axis, some of them the atom's own (slot 7)
// and some coincident with it, completed to whole wide groups with far images.
void fill(BlockImages& block, int count, std::mt19937& rng) {
  block.count = count;
  constexpr int kWide = BlockImages::kWideGroup;
  const int end = (count + kWide - 1) / kWide * kWide;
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

// The vectorised sweeps, four and eight images at a time, and the door find exactly what the
// plain loops find, on blocks of every length up to a few wide groups and on full ones.
TEST(BlockSweep, VectorisedSweepsMatchThePlainLoops) {
  std::mt19937 rng(17);
  auto block = std::make_unique<BlockImages>();
  const float q[3] = {5.0f, 5.0f, 5.0f};
  for (int round = 0; round < 4000; ++round) {
    const int count = round < 3990
                          ? static_cast<int>(rng() % 70)
                          : BlockImages::kCapacity - BlockImages::kBlockReserve - round % 8;
    fill(*block, count, rng);
    const SweepResult plain = sweep_block_plainly(*block, q, 7);
    const SweepResult sweeps[] = {internal::sweep_block_vectorised(*block, q, 7),
                                  internal::sweep_block_wide(*block, q, 7),
                                  sweep_block(*block, q, 7)};
    for (const SweepResult& sweep : sweeps) {
      ASSERT_EQ(sweep.nearest, plain.nearest) << "round " << round;
      ASSERT_EQ(sweep.others_from, plain.others_from) << "round " << round;
    }
  }
}

// Sweeping for one to kSweptTogether atoms at once finds for each what the plain loops find for
// it alone, the atoms at different offsets or the same, with their own images or without any, on
// blocks of every length up to a few wide groups and on full ones.
TEST(BlockSweep, SweepsTogetherMatchThePlainLoopsForEachAtom) {
  std::mt19937 rng(29);
  auto block = std::make_unique<BlockImages>();
  const float centre[3] = {5.0f, 5.0f, 5.0f};
  for (int round = 0; round < 4000; ++round) {
    const int count = round < 3990
                          ? static_cast<int>(rng() % 70)
                          : BlockImages::kCapacity - BlockImages::kBlockReserve - round % 8;
    fill(*block, count, rng);
    float offsets[kSweptTogether][3];
    const float* q[kSweptTogether];
    std::uint32_t self[kSweptTogether];
    for (int a = 0; a < kSweptTogether; ++a) {
      for (float& offset : offsets[a]) offset = uniform(rng, 3.0f, 7.0f);
      q[a] = a == 0 || round % 3 == 0 ? centre : offsets[a];
      self[a] = a == 0 || round % 5 == 0 ? 7u : static_cast<std::uint32_t>(rng() % 60);
    }
    SweepResult plain[kSweptTogether];
    for (int a = 0; a < kSweptTogether; ++a) plain[a] = sweep_block_plainly(*block, q[a], self[a]);
    const int together = 1 + round % kSweptTogether;
    for (const auto sweep :
         {sweep_together_plainly, sweep_together_wide, chosen_sweep_together()}) {
      SweepResult found[kSweptTogether];
      sweep(*block, together, q, self, found);
      for (int a = 0; a < together; ++a) {
        ASSERT_EQ(found[a].nearest, plain[a].nearest) << "round " << round << " atom " << a;
        ASSERT_EQ(found[a].others_from, plain[a].others_from) << "round " << round << " atom " << a;
      }
    }
  }
}

// The image found is one of the nearest but for the low bits of the squares, and no other image
// has a square below the bound given; the atom's own images and the far ones are never found.
TEST(BlockSweep, FindsANearestImageAndBoundsTheOthers) {
  std::mt19937 rng(23);
  auto block = std::make_unique<BlockImages>();
  const float q[3] = {5.0f, 5.0f, 5.0f};
  for (int round = 0; round < 4000; ++round) {
    const int count = static_cast<int>(rng() % 70);
    fill(*block, count, rng);
    const SweepResult found = internal::sweep_block_wide(*block, q, 7);
    std::int32_t least = kOwnImage;
    for (int j = 0; j < count; ++j)
      if ((block->code[static_cast<std::size_t>(j)] >> BlockImages::kSlotShift) != 7)
        least = std::min(least, std::bit_cast<std::int32_t>(quick_square(*block, j, q)));
    if (least == kOwnImage) {
      EXPECT_EQ(found.nearest, -1);
      continue;
    }
    ASSERT_GE(found.nearest, 0);
    ASSERT_LT(found.nearest, count);
    EXPECT_NE(block->code[static_cast<std::size_t>(found.nearest)] >> BlockImages::kSlotShift, 7u);
    const auto nearest = std::bit_cast<std::int32_t>(quick_square(*block, found.nearest, q));
    EXPECT_LE(nearest - least, BlockImages::kCapacity - 1) << "round " << round;
    for (int j = 0; j < count; ++j) {
      if (j == found.nearest ||
          (block->code[static_cast<std::size_t>(j)] >> BlockImages::kSlotShift) == 7)
        continue;
      ASSERT_GE(std::bit_cast<std::int32_t>(quick_square(*block, j, q)), found.others_from)
          << "round " << round << " image " << j;
    }
  }
  // Only the atom's own images, and no images at all.
  fill(*block, 9, rng);
  for (int j = 0; j < 9; ++j) block->code[static_cast<std::size_t>(j)] = 7u << 7;
  for (const auto sweep : {internal::sweep_block_vectorised, internal::sweep_block_wide}) {
    block->count = 9;
    EXPECT_EQ(sweep(*block, q, 7).nearest, -1);
    EXPECT_GE(sweep(*block, q, 7).others_from, kOwnImage & ~(BlockImages::kCapacity - 1));
    block->count = 0;
    EXPECT_EQ(sweep(*block, q, 7).nearest, -1);
  }
}

}  // namespace
}  // namespace lf::internal

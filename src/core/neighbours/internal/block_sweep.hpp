#pragma once
#include <array>
#include <cstdint>

namespace lf::internal {

// The images of a block of grid cells, a column for each coordinate so that one atom can test
// them all, several at a time. Offsets are in grid cells and single precision; they serve only
// the quick test, whose reach allows for their rounding. An image's code is its slot shifted left
// by kSlotShift, with its translation number in the low bits.
struct BlockImages {
  static constexpr int kGroup = 4;
  static constexpr int kCapacity = 4096;  // a power of two and a multiple of kGroup
  static constexpr int kSlotShift = 7;
  // Runs of images are copied from a grid's image table in whole groups, the first two groups of
  // every run without a test of its length (most runs fit them): the table keeps this many far
  // images after its last image, so that those copies never read beyond it.
  static constexpr int kRunPadding = 2 * kGroup;
  // The widest sweep takes this many images at a time: the block's images are completed with
  // far images to a whole number of these.
  static constexpr int kWideGroup = 2 * kGroup;
  // A block takes a run only with this much room to spare after it: the two groups copied
  // without a test may end that far past the run's start, and far images complete the last
  // wide group.
  static constexpr int kBlockReserve = 3 * kGroup;
  // The images; the sweeps run on whole groups, so the entries after the last image up to the
  // end of its wide group hold far images that pass no test.
  int count = 0;
  alignas(16) std::array<float, kCapacity> x;
  alignas(16) std::array<float, kCapacity> y;
  alignas(16) std::array<float, kCapacity> z;
  alignas(16) std::array<std::uint32_t, kCapacity> code;
};

// An offset whose square overflows to infinity: the coordinate of the far images.
constexpr float kFarOffset = 1.0e30f;

// The bit pattern of the largest finite single. The patterns of squares, which are never
// negative, order as the squares do; an atom's own images are given this pattern or one above it.
constexpr std::int32_t kOwnImage = 0x7f7fffff;

// What a sweep finds for one atom.
struct SweepResult {
  // The place of an image whose squared offset is within 2^-11 of the least, found as the least
  // of keys that put the place in the low bits of the square's pattern; -1 when every image is
  // the atom's own or far.
  int nearest = -1;
  // No other image's squared offset has a pattern below this, the atom's own images counting as
  // kOwnImage.
  std::int32_t others_from = kOwnImage;
};

// The squared offset of image j from offsets q, as every sweep computes it.
inline float quick_square(const BlockImages& block, int j, const float q[3]) {
  const auto i = static_cast<std::size_t>(j);
  const float dx = block.x[i] - q[0];
  const float dy = block.y[i] - q[1];
  const float dz = block.z[i] - q[2];
  return dx * dx + dy * dy + dz * dz;
}

// Sweeps the block for the atom with offsets q whose slot is `self`. The door of the sweep: the
// wide sweep below, or by plain loops in a plain build (core/basics/plain_build.hpp) and on
// processors without the vector instructions.
SweepResult sweep_block(const BlockImages& block, const float q[3], std::uint32_t self);

// The sweep the door takes, as a function a search that sweeps for many atoms asks for once and
// then calls for each of them.
using SweepFunction = SweepResult (*)(const BlockImages& block, const float q[3],
                                      std::uint32_t self);
SweepFunction chosen_sweep();

// The most atoms one sweep takes together.
inline constexpr int kSweptTogether = 4;

// Sweeps the block for `count` atoms at once (1 to kSweptTogether), found[a] for the atom with
// offsets q[a] and slot self[a], each the same as sweep_block finds for it: the images are read
// once for them all where the processor has AVX2, and swept for each in turn four at a time
// elsewhere (sweep_together_wide), and by plain loops in a plain build (sweep_together_plainly).
// The door is the function chosen_sweep_together gives.
using TogetherSweepFunction = void (*)(const BlockImages& block, int count, const float* const q[],
                                       const std::uint32_t self[], SweepResult found[]);
TogetherSweepFunction chosen_sweep_together();
void sweep_together_plainly(const BlockImages& block, int count, const float* const q[],
                            const std::uint32_t self[], SweepResult found[]);
void sweep_together_wide(const BlockImages& block, int count, const float* const q[],
                         const std::uint32_t self[], SweepResult found[]);

// The same by plain loops: the reference the vectorised sweep is tested against.
SweepResult sweep_block_plainly(const BlockImages& block, const float q[3], std::uint32_t self);

// Four images at a time in the lanes of SSE2 registers, where the processor has them (by plain
// loops elsewhere).
SweepResult sweep_block_vectorised(const BlockImages& block, const float q[3], std::uint32_t self);

// Eight images at a time in the lanes of AVX2 registers, where the processor has them (by the
// vectorised sweep elsewhere). The lanes compute each square as the others do, in the same
// order, so every sweep finds the same.
SweepResult sweep_block_wide(const BlockImages& block, const float q[3], std::uint32_t self);

}  // namespace lf::internal

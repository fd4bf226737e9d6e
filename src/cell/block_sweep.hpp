#pragma once
#include <array>
#include <cstdint>

namespace lf {

// The images of a block of grid cells, a column for each coordinate so that one atom can test
// them all, several at a time. Offsets are in grid cells and single precision; they serve only
// the quick test, whose reach allows for their rounding. An image's code is its slot shifted left
// by kSlotShift, with its translation number in the low bits.
struct BlockImages {
  static constexpr int kGroup = 4;
  static constexpr int kCapacity = 4096;  // a power of two and a multiple of kGroup
  static constexpr int kSlotShift = 7;
  // The images; the sweeps run on whole groups, so the entries after the last image up to the
  // end of its group hold far images that pass no test.
  int count = 0;
  alignas(16) std::array<float, kCapacity> x;
  alignas(16) std::array<float, kCapacity> y;
  alignas(16) std::array<float, kCapacity> z;
  alignas(16) std::array<std::uint32_t, kCapacity> code;
};

// Bit patterns of the squared offsets from one atom to the images of a block, in the same order;
// the atom's own images are marked with a pattern above every finite square.
struct BlockSquares {
  alignas(16) std::array<std::int32_t, BlockImages::kCapacity> pattern;
};

// An offset whose square overflows to infinity: the coordinate of the far images.
constexpr float kFarOffset = 1.0e30f;

// The pattern that marks an atom's own images: that of the largest finite single, or above it.
constexpr std::int32_t kOwnImage = 0x7f7fffff;

// Fills `squares` for the atom with offsets q whose slot is `self`, and returns the place of an
// image whose square is within 2^-11 of the least (it is found as the least of keys that put the
// place in the low bits of the pattern), or -1 when every image is the atom's own or far.
int sweep_block(const BlockImages& block, const float q[3], std::uint32_t self,
                BlockSquares& squares);

// The same by plain loops: for processors without the vector instructions, and the reference the
// vectorised sweep is tested against.
int sweep_block_plainly(const BlockImages& block, const float q[3], std::uint32_t self,
                        BlockSquares& squares);

// How many of the block's images (far ones included) have a square of at most `reach_squared`;
// an atom's own images count only when `reach_squared` is not finite.
int count_within(const BlockImages& block, const BlockSquares& squares, float reach_squared);
int count_within_plainly(const BlockImages& block, const BlockSquares& squares,
                         float reach_squared);

}  // namespace lf

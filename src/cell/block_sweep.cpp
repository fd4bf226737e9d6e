#include "cell/block_sweep.hpp"

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf {
namespace {

constexpr std::int32_t kPlace = BlockImages::kCapacity - 1;

int whole_groups(const BlockImages& block) {
  return (block.count + BlockImages::kGroup - 1) / BlockImages::kGroup;
}

// The least key names an image only when its square is below the mark of an atom's own images.
int place_of(std::int32_t least_key) {
  return (least_key & ~kPlace) < (kOwnImage & ~kPlace) ? (least_key & kPlace) : -1;
}

}  // namespace

int sweep_block_plainly(const BlockImages& block, const float q[3], std::uint32_t self,
                        BlockSquares& squares) {
  const int end = whole_groups(block) * BlockImages::kGroup;
  std::int32_t least_key = kOwnImage;
  for (int j = 0; j < end; ++j) {
    const auto i = static_cast<std::size_t>(j);
    const float dx = block.x[i] - q[0];
    const float dy = block.y[i] - q[1];
    const float dz = block.z[i] - q[2];
    const float square = dx * dx + dy * dy + dz * dz;
    const bool own = (block.code[i] >> BlockImages::kSlotShift) == self;
    const std::int32_t bits = std::bit_cast<std::int32_t>(square) | (own ? kOwnImage : 0);
    squares.pattern[i] = bits;
    // Patterns of squares order as the squares do; those of far images lie above the mark.
    const std::int32_t key = (bits & ~kPlace) | j;
    least_key = key < least_key ? key : least_key;
  }
  return place_of(least_key);
}

int count_within_plainly(const BlockImages& block, const BlockSquares& squares,
                         float reach_squared) {
  const int end = whole_groups(block) * BlockImages::kGroup;
  int within = 0;
  for (int j = 0; j < end; ++j)
    within += std::bit_cast<float>(squares.pattern[static_cast<std::size_t>(j)]) <= reach_squared;
  return within;
}

#if defined(__SSE2__)

// Four images at a time. The keys are compared as singles: a key is a square's pattern with
// its low bits replaced, so it orders like the square, and the keys of far images are not
// numbers, which the minimum passes over.
int sweep_block(const BlockImages& block, const float q[3], std::uint32_t self,
                BlockSquares& squares) {
  const int groups = whole_groups(block);
  const __m128 qx = _mm_set1_ps(q[0]), qy = _mm_set1_ps(q[1]), qz = _mm_set1_ps(q[2]);
  const __m128i own_slot = _mm_set1_epi32(static_cast<int>(self));
  const __m128i own_mark = _mm_set1_epi32(kOwnImage);
  const __m128i high_bits = _mm_set1_epi32(~kPlace);
  const __m128i step = _mm_set1_epi32(BlockImages::kGroup);
  __m128i place = _mm_setr_epi32(0, 1, 2, 3);
  __m128 least = _mm_castsi128_ps(own_mark);
  for (int g = 0; g < groups; ++g) {
    const auto i = static_cast<std::size_t>(g * BlockImages::kGroup);
    const __m128 dx = _mm_sub_ps(_mm_load_ps(&block.x[i]), qx);
    const __m128 dy = _mm_sub_ps(_mm_load_ps(&block.y[i]), qy);
    const __m128 dz = _mm_sub_ps(_mm_load_ps(&block.z[i]), qz);
    const __m128 square =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
    const __m128i code = _mm_load_si128(reinterpret_cast<const __m128i*>(&block.code[i]));
    const __m128i own = _mm_cmpeq_epi32(_mm_srli_epi32(code, BlockImages::kSlotShift), own_slot);
    const __m128i bits = _mm_or_si128(_mm_castps_si128(square), _mm_and_si128(own, own_mark));
    _mm_store_si128(reinterpret_cast<__m128i*>(&squares.pattern[i]), bits);
    const __m128i key = _mm_or_si128(_mm_and_si128(bits, high_bits), place);
    least = _mm_min_ps(_mm_castsi128_ps(key), least);
    place = _mm_add_epi32(place, step);
  }
  // The least of the four lanes; they are all numbers.
  least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
  least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(2, 3, 0, 1)));
  return place_of(_mm_cvtsi128_si32(_mm_castps_si128(least)));
}

int count_within(const BlockImages& block, const BlockSquares& squares, float reach_squared) {
  const int groups = whole_groups(block);
  const __m128 reach = _mm_set1_ps(reach_squared);
  __m128i counts = _mm_setzero_si128();
  for (int g = 0; g < groups; ++g) {
    const auto i = static_cast<std::size_t>(g * BlockImages::kGroup);
    const __m128 square = _mm_load_ps(reinterpret_cast<const float*>(&squares.pattern[i]));
    // A lane that passes is all ones, minus one as a number.
    counts = _mm_sub_epi32(counts, _mm_castps_si128(_mm_cmple_ps(square, reach)));
  }
  counts = _mm_add_epi32(counts, _mm_shuffle_epi32(counts, _MM_SHUFFLE(1, 0, 3, 2)));
  counts = _mm_add_epi32(counts, _mm_shuffle_epi32(counts, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(counts);
}

#else

int sweep_block(const BlockImages& block, const float q[3], std::uint32_t self,
                BlockSquares& squares) {
  return sweep_block_plainly(block, q, self, squares);
}

int count_within(const BlockImages& block, const BlockSquares& squares, float reach_squared) {
  return count_within_plainly(block, squares, reach_squared);
}

#endif

}  // namespace lf

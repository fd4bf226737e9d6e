#include "core/neighbours/internal/block_sweep.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "core/basics/plain_build.hpp"
#include "core/basics/table_index.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace lf::internal {
namespace {

constexpr std::int32_t kPlace = BlockImages::kCapacity - 1;

int whole_groups(const BlockImages& block) {
  return (block.count + BlockImages::kGroup - 1) / BlockImages::kGroup;
}

// The least key names an image only when its square is below the mark of an atom's own images.
// Every other image's key is at least the second least, and its square's pattern at least that
// key without the place.
SweepResult result_of(std::int32_t least_key, std::int32_t second_key) {
  SweepResult result;
  if ((least_key & ~kPlace) < (kOwnImage & ~kPlace)) result.nearest = least_key & kPlace;
  result.others_from = second_key & ~kPlace;
  return result;
}

}  // namespace

// The patterns of far images lie above the mark, and their keys never count as less.
SweepResult sweep_block_plainly(const BlockImages& block, const float q[3], std::uint32_t self) {
  const int end = whole_groups(block) * BlockImages::kGroup;
  std::int32_t least = kOwnImage, second = kOwnImage;
  for (int j = 0; j < end; ++j) {
    const bool own = (block.code[at(j)] >> BlockImages::kSlotShift) == self;
    const std::int32_t bits =
        std::bit_cast<std::int32_t>(quick_square(block, j, q)) | (own ? kOwnImage : 0);
    const std::int32_t key = (bits & ~kPlace) | j;
    second = std::min(second, std::max(least, key));
    least = std::min(least, key);
  }
  return result_of(least, second);
}

#if defined(__SSE2__)

namespace {

// The least key of four lanes and the second least of them all, from each lane's least and
// second least (they are all numbers, and all different or all the mark): the second least is
// the least of the other lanes' least keys and that lane's second.
SweepResult reduce_lanes(__m128 least, __m128 second) {
  __m128 overall = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
  overall = _mm_min_ps(overall, _mm_shuffle_ps(overall, overall, _MM_SHUFFLE(2, 3, 0, 1)));
  const __m128i is_least = _mm_cmpeq_epi32(_mm_castps_si128(least), _mm_castps_si128(overall));
  __m128 rest = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(is_least, _mm_castps_si128(second)),
                                              _mm_andnot_si128(is_least, _mm_castps_si128(least))));
  rest = _mm_min_ps(rest, _mm_shuffle_ps(rest, rest, _MM_SHUFFLE(1, 0, 3, 2)));
  rest = _mm_min_ps(rest, _mm_shuffle_ps(rest, rest, _MM_SHUFFLE(2, 3, 0, 1)));
  return result_of(_mm_cvtsi128_si32(_mm_castps_si128(overall)),
                   _mm_cvtsi128_si32(_mm_castps_si128(rest)));
}

}  // namespace

// Four images at a time, each lane keeping its least and second least key. The keys are
// compared as singles: a key orders like its square, and the keys of far images are not
// numbers, which the minimum and maximum pass over (they give their second operand).
SweepResult sweep_block_vectorised(const BlockImages& block, const float q[3], std::uint32_t self) {
  const int groups = whole_groups(block);
  const __m128 qx = _mm_set1_ps(q[0]), qy = _mm_set1_ps(q[1]), qz = _mm_set1_ps(q[2]);
  const __m128i own_slot = _mm_set1_epi32(static_cast<int>(self));
  const __m128i own_mark = _mm_set1_epi32(kOwnImage);
  const __m128i high_bits = _mm_set1_epi32(~kPlace);
  const __m128i step = _mm_set1_epi32(BlockImages::kGroup);
  __m128i place = _mm_setr_epi32(0, 1, 2, 3);
  __m128 least = _mm_castsi128_ps(own_mark), second = least;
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
    const __m128 key = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, high_bits), place));
    second = _mm_min_ps(_mm_max_ps(least, key), second);
    least = _mm_min_ps(key, least);
    place = _mm_add_epi32(place, step);
  }
  return reduce_lanes(least, second);
}

#else

SweepResult sweep_block_vectorised(const BlockImages& block, const float q[3], std::uint32_t self) {
  return sweep_block_plainly(block, q, self);
}

#endif

#if defined(__x86_64__)

namespace {

// What one atom's sweep eight images at a time keeps: its offsets and slot in every lane, and
// each lane's least and second least key.
struct WideSweep {
  __m256 qx, qy, qz;
  __m256i own_slot;
  __m256 least, second;
};

// The images of one wide group: their offsets and slots.
struct WideGroup {
  __m256 x, y, z;
  __m256i slot;
};

#define LF_WIDE __attribute__((target("avx2"), always_inline)) inline

LF_WIDE WideSweep start_wide(const float q[3], std::uint32_t self) {
  WideSweep s;
  s.qx = _mm256_set1_ps(q[0]);
  s.qy = _mm256_set1_ps(q[1]);
  s.qz = _mm256_set1_ps(q[2]);
  s.own_slot = _mm256_set1_epi32(static_cast<int>(self));
  s.least = s.second = _mm256_castsi256_ps(_mm256_set1_epi32(kOwnImage));
  return s;
}

LF_WIDE WideGroup wide_group(const BlockImages& block, int g) {
  const auto i = static_cast<std::size_t>(g * BlockImages::kWideGroup);
  const __m256i code = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&block.code[i]));
  return {_mm256_loadu_ps(&block.x[i]), _mm256_loadu_ps(&block.y[i]), _mm256_loadu_ps(&block.z[i]),
          _mm256_srli_epi32(code, BlockImages::kSlotShift)};
}

// A wide group taken into the sweep, its lanes at the places `place`: each lane's key as the
// vectorised sweep makes it.
LF_WIDE void take_wide_group(WideSweep& s, const WideGroup& images, __m256i place) {
  const __m256 dx = _mm256_sub_ps(images.x, s.qx);
  const __m256 dy = _mm256_sub_ps(images.y, s.qy);
  const __m256 dz = _mm256_sub_ps(images.z, s.qz);
  const __m256 square = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)),
                                      _mm256_mul_ps(dz, dz));
  const __m256i own = _mm256_cmpeq_epi32(images.slot, s.own_slot);
  const __m256i bits = _mm256_or_si256(_mm256_castps_si256(square),
                                       _mm256_and_si256(own, _mm256_set1_epi32(kOwnImage)));
  const __m256 key = _mm256_castsi256_ps(
      _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(~kPlace)), place));
  s.second = _mm256_min_ps(_mm256_max_ps(s.least, key), s.second);
  s.least = _mm256_min_ps(key, s.least);
}

// The eight lanes folded into four, each keeping the least of its two lanes' keys and the second
// least of the four, then the four-lane ending.
LF_WIDE SweepResult end_wide(const WideSweep& s) {
  const __m128 least_low = _mm256_castps256_ps128(s.least);
  const __m128 least_high = _mm256_extractf128_ps(s.least, 1);
  const __m128 second_low = _mm256_castps256_ps128(s.second);
  const __m128 second_high = _mm256_extractf128_ps(s.second, 1);
  return reduce_lanes(
      _mm_min_ps(least_low, least_high),
      _mm_min_ps(_mm_max_ps(least_low, least_high), _mm_min_ps(second_low, second_high)));
}

#undef LF_WIDE

int wide_groups_of(const BlockImages& block) {
  return (block.count + BlockImages::kWideGroup - 1) / BlockImages::kWideGroup;
}

// Eight images at a time for N atoms at once, as the vectorised sweep takes four for one: each
// group is read once for them all.
template <int N>
__attribute__((target("avx2"))) void sweep_eight_at_a_time_for(const BlockImages& block,
                                                               const float* const q[],
                                                               const std::uint32_t self[],
                                                               SweepResult found[]) {
  const int groups = wide_groups_of(block);
  const __m256i step = _mm256_set1_epi32(BlockImages::kWideGroup);
  __m256i place = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  WideSweep sweeps[N];
  for (int a = 0; a < N; ++a) sweeps[a] = start_wide(q[a], self[a]);
  for (int g = 0; g < groups; ++g) {
    const WideGroup images = wide_group(block, g);
    for (WideSweep& sweep : sweeps) take_wide_group(sweep, images, place);
    place = _mm256_add_epi32(place, step);
  }
  for (int a = 0; a < N; ++a) found[a] = end_wide(sweeps[a]);
}

SweepResult sweep_eight_at_a_time(const BlockImages& block, const float q[3], std::uint32_t self) {
  SweepResult found;
  const float* const one[1] = {q};
  sweep_eight_at_a_time_for<1>(block, one, &self, &found);
  return found;
}

void sweep_together_eight_at_a_time(const BlockImages& block, int count, const float* const q[],
                                    const std::uint32_t self[], SweepResult found[]) {
  static_assert(kSweptTogether == 4);
  switch (count) {
    case 4:
      return sweep_eight_at_a_time_for<4>(block, q, self, found);
    case 3:
      return sweep_eight_at_a_time_for<3>(block, q, self, found);
    case 2:
      return sweep_eight_at_a_time_for<2>(block, q, self, found);
    default:
      return sweep_eight_at_a_time_for<1>(block, q, self, found);
  }
}

// Whether the processor has AVX2 and the system saves the wide registers, asked once, when the
// first sweep needs it (the compiler's own test runs at every program's start).
bool ask_for_avx2() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  constexpr unsigned kOsSavesRegisters = 1u << 27, kAvx = 1u << 28;
  if ((c & (kOsSavesRegisters | kAvx)) != (kOsSavesRegisters | kAvx)) return false;
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr unsigned kVectorState = 0x6;  // the SSE and AVX registers
  if ((low & kVectorState) != kVectorState) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  constexpr unsigned kAvx2 = 1u << 5;
  return (b & kAvx2) != 0;
}

bool processor_has_avx2() {
  static const bool has = ask_for_avx2();
  return has;
}

}  // namespace

namespace {

SweepFunction widest_sweep() {
  return processor_has_avx2() ? sweep_eight_at_a_time : sweep_block_vectorised;
}

void sweep_together_vectorised(const BlockImages& block, int count, const float* const q[],
                               const std::uint32_t self[], SweepResult found[]) {
  for (int a = 0; a < count; ++a) found[a] = sweep_block_vectorised(block, q[a], self[a]);
}

TogetherSweepFunction widest_sweep_together() {
  return processor_has_avx2() ? sweep_together_eight_at_a_time : sweep_together_vectorised;
}

}  // namespace

#else

namespace {

SweepFunction widest_sweep() {
  return sweep_block_vectorised;
}

void sweep_together_vectorised(const BlockImages& block, int count, const float* const q[],
                               const std::uint32_t self[], SweepResult found[]) {
  for (int a = 0; a < count; ++a) found[a] = sweep_block_vectorised(block, q[a], self[a]);
}

TogetherSweepFunction widest_sweep_together() {
  return sweep_together_vectorised;
}

}  // namespace

#endif

void sweep_together_plainly(const BlockImages& block, int count, const float* const q[],
                            const std::uint32_t self[], SweepResult found[]) {
  for (int a = 0; a < count; ++a) found[a] = sweep_block_plainly(block, q[a], self[a]);
}

void sweep_together_wide(const BlockImages& block, int count, const float* const q[],
                         const std::uint32_t self[], SweepResult found[]) {
  widest_sweep_together()(block, count, q, self, found);
}

TogetherSweepFunction chosen_sweep_together() {
  if constexpr (kPlainBuild) return sweep_together_plainly;
  return widest_sweep_together();
}

SweepResult sweep_block_wide(const BlockImages& block, const float q[3], std::uint32_t self) {
  return widest_sweep()(block, q, self);
}

SweepFunction chosen_sweep() {
  if constexpr (kPlainBuild) return sweep_block_plainly;
  return widest_sweep();
}

SweepResult sweep_block(const BlockImages& block, const float q[3], std::uint32_t self) {
  return chosen_sweep()(block, q, self);
}

}  // namespace lf::internal

#pragma once
// Decimal digits as characters in the bytes of a 64-bit word (the first in the lowest byte), for
// the fields of planned lines: two at a time from a table of the hundred pairs, or sixteen in
// the lanes of one SSE2 register; leading zeros made blanks, and a sign laid in, by one mask.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf::internal {

// Characters in the bytes of a word, the first in the lowest byte.
using CharacterWord = std::uint64_t;

inline constexpr CharacterWord kZeroCharacters = 0x3030303030303030ULL;  // '0' in every byte

// "00", "01", ..., "99".
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

inline std::uint32_t digit_pair(std::uint32_t n) {
  std::uint16_t pair;
  std::memcpy(&pair, kDigitPairs.data() + 2 * n, sizeof pair);
  return pair;
}

// The four digits of n < 10^4, leading zeros included. (n * 5243) >> 19 is n / 100 below 10^4.
inline std::uint32_t four_digit_characters(std::uint32_t n) {
  const std::uint32_t hundreds = (n * 5243) >> 19;
  return digit_pair(hundreds) | digit_pair(n - hundreds * 100) << 16;
}

// The eight digits of n < 10^8, leading zeros included.
inline CharacterWord eight_digit_characters(std::uint32_t n) {
  const std::uint32_t high = n / 10000;
  return four_digit_characters(high) |
         static_cast<CharacterWord>(four_digit_characters(n - high * 10000)) << 32;
}

// The eight digits of n < 10^8, the short ones of most fields taken in one half.
inline CharacterWord integer_characters(std::uint32_t n) {
  if (n < 10000) return 0x30303030U | static_cast<CharacterWord>(four_digit_characters(n)) << 32;
  return eight_digit_characters(n);
}

// Digit characters with their leading zeros made blanks and, for a negative value, a minus sign
// in the highest of those blanks: the bits below the lowest digit that is not zero mark them
// ('0' - ' ' is 0x10, '-' - ' ' is 0x0D). `kept` marks bytes that stay digits whatever they
// hold (a one in their lowest bit): the last integer digit of a field that shows a zero, the
// digits after the point. A negative value must leave a blank for its sign.
inline CharacterWord blanked_digits(CharacterWord chars, CharacterWord kept, bool negative) {
  const CharacterWord values = (chars - kZeroCharacters) | kept;
  const CharacterWord blanks = ((values & (0 - values)) - 1) & 0x1010101010101010ULL;
  CharacterWord field = chars - blanks;
  if (negative) field += ((blanks ^ (blanks >> 8)) >> 4) * 0x0D;
  return field;
}

// The lowest bit of byte `index` of a word.
constexpr CharacterWord byte_mark(int index) {
  return CharacterWord{1} << (8 * index);
}

// Stores the last `Count` bytes of `chars` (the columns at the right of its eight) at `to`; the
// bytes after them, up to eight, are written over with zeros.
template <int Count>
void store_last_bytes(char* to, CharacterWord chars) {
  static_assert(Count >= 0 && Count <= 8);
  if constexpr (Count > 0) {
    if constexpr (Count < 8) chars >>= 8 * (8 - Count);
    std::memcpy(to, &chars, sizeof chars);
  }
}

#if defined(__SSE2__)
// The eight digits of each of two numbers below 10^8 (one in the low 32 bits of each 64-bit
// lane), leading zeros included, the first digit of each in the lowest byte of its lane: the
// halves of four digits, the pairs, the digits, each step in all lanes at once.
// (x * 0xD1B71759) >> 45 is x / 10^4 below 2^32, (x * 5243) >> 19 is x / 100 below 10^4 and
// (x * 6554) >> 16 is x / 10 below 100.
inline __m128i sixteen_digit_characters(__m128i n) {
  const __m128i high = _mm_srli_epi64(_mm_mul_epu32(n, _mm_set1_epi32(-776530087)), 45);
  const __m128i low = _mm_sub_epi32(n, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
  const __m128i halves = _mm_or_si128(high, _mm_slli_epi64(low, 32));
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(halves, _mm_set1_epi16(5243)), 3);
  const __m128i below_hundred =
      _mm_sub_epi16(halves, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100)));
  const __m128i pairs = _mm_or_si128(hundreds, _mm_slli_epi32(below_hundred, 16));
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  return _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
}
#endif

}  // namespace lf::internal

#pragma once
// Decimal digits as characters in the bytes of a 64-bit word (the first in the lowest byte), for
// the fields of planned lines: eight split out of one number by multiplications and shifts in
// the lanes of the word itself, sixteen in the lanes of one SSE2 register, or the numbers below
// a thousand taken whole, with their blanks, from a table; leading zeros made blanks, and a sign
// laid in, by one mask.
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

// The digits of n < 10^8 as their values (0 to 9), eight bytes with leading zeros, the first
// in the lowest byte: the two halves of four digits, their pairs, their digits, each split in
// all lanes of the word at once. (x * 0xD1B71759) >> 45 is x / 10^4 below 10^8; in each 32-bit
// lane (x * 10486) >> 20 is x / 100 below 10^4, and in each 16-bit lane (x * 103) >> 10 is
// x / 10 below 100, no lane's product reaching the next lane.
inline CharacterWord eight_digit_values(std::uint32_t n) {
  const std::uint64_t x = n;
  const std::uint64_t high = (x * 0xD1B71759ULL) >> 45;
  const std::uint64_t halves = high | (x - high * 10000) << 32;
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007FULL;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
  return tens | (pairs - tens * 10) << 8;
}

// The eight digit characters of n < 10^8, leading zeros included.
inline CharacterWord eight_digit_characters(std::uint32_t n) {
  return eight_digit_values(n) | kZeroCharacters;
}

// The numbers below 1000 right-aligned in four columns, blanks in front ("   0", "  42",
// " 999"), each a word of four characters, the first in the lowest byte.
inline constexpr std::array<std::uint32_t, 1000> kBlankedBelowThousand = [] {
  std::array<std::uint32_t, 1000> words{};
  for (std::uint32_t n = 0; n < 1000; ++n) {
    std::uint32_t word = 0x20202020U;
    std::uint32_t rest = n;
    for (int column = 3; column >= 0; --column) {
      const std::uint32_t shift = 8 * static_cast<std::uint32_t>(column);
      word = (word & ~(0xFFU << shift)) | (0x30U + rest % 10) << shift;
      rest /= 10;
      if (rest == 0) break;
    }
    words[n] = word;
  }
  return words;
}();

// The numbers below 1000 right-aligned in eight columns, blanks in front.
inline CharacterWord blanked_in_eight(std::uint32_t n) {
  return static_cast<CharacterWord>(kBlankedBelowThousand[n]) << 32 | 0x20202020U;
}

// Blanks followed by digits with a minus sign in the last blank, the one in front of the digits
// ('0' to '9' have the bit 0x10 set, a blank has not; '-' - ' ' is 0x0D). There must be a blank.
inline CharacterWord signed_columns(CharacterWord columns) {
  const CharacterWord blanks = ~columns & 0x1010101010101010ULL;
  return columns + ((blanks ^ (blanks >> 8)) >> 4) * 0x0D;
}

// The numbers below 1000 as three digits, leading zeros included ("000", "042", "999"), in the
// three lowest bytes of a word, the first in the lowest; the highest byte is zero. A table of
// its own, so that the digits after the point come from one look-up each with no blanks to mend.
inline constexpr std::array<std::uint32_t, 1000> kThreeDigitsBelowThousand = [] {
  std::array<std::uint32_t, 1000> words{};
  for (std::uint32_t n = 0; n < 1000; ++n)
    words[n] = (0x30U + n / 100) | (0x30U + n / 10 % 10) << 8 | (0x30U + n % 10) << 16;
  return words;
}();

// The three digits of n < 1000, leading zeros included, in the three lowest bytes of a word.
inline std::uint32_t three_digits(std::uint32_t n) {
  return kThreeDigitsBelowThousand[n];
}

// Digits (their values, 0 to 9, a byte each) as characters, with their leading zeros made
// blanks and, for a negative value, a minus sign in the highest of those blanks: the bits below
// the lowest digit that is not zero mark them ('0' - ' ' is 0x10, '-' - ' ' is 0x0D). `kept` marks
// bytes that stay digits whatever they hold (a one in their lowest bit): the last integer digit of
// a field that shows a zero, the digits after the point. A negative value must leave a blank for
// its sign.
inline CharacterWord blanked_digits(CharacterWord values, CharacterWord kept, bool negative) {
  const CharacterWord marked = values | kept;
  const CharacterWord blanks = ((marked & (0 - marked)) - 1) & 0x1010101010101010ULL;
  CharacterWord field = (values | kZeroCharacters) - blanks;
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
// A constant the compiler is kept from seeing through, so that a multiplication by it stays one
// instruction rather than a chain of shifts and adds.
inline __m128i opaque(__m128i constant) {
  __asm__("" : "+x"(constant));
  return constant;
}

inline __m128i sixteen_digit_characters(__m128i n) {
  const __m128i high = _mm_srli_epi64(_mm_mul_epu32(n, _mm_set1_epi32(-776530087)), 45);
  const __m128i low = _mm_sub_epi32(n, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
  const __m128i halves = _mm_or_si128(high, _mm_slli_epi64(low, 32));
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(halves, _mm_set1_epi16(5243)), 3);
  const __m128i below_hundred =
      _mm_sub_epi16(halves, _mm_mullo_epi16(hundreds, opaque(_mm_set1_epi16(100))));
  const __m128i pairs = _mm_or_si128(hundreds, _mm_slli_epi32(below_hundred, 16));
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, opaque(_mm_set1_epi16(10))));
  return _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
}
#endif

}  // namespace lf::internal

#pragma once
// Fields whose width and decimals are known when the program is compiled, as those of every
// planned line are: the powers of ten and the splits of the digits become constants, the digits
// come two at a time from a table of the hundred pairs, the blanks and the sign are laid into
// the word of the integer digits, and the field is stored a word at a time. Whatever these
// cannot take (a value out of their reach, one too close to a half, a field wider than they
// hold, a big-endian machine) goes to the fast ways of any field (internal::put_fixed_quickly,
// internal::put_integer_quickly).
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/basics/powers_of_ten.hpp"
#include "core/text_out/field_format.hpp"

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

// Number of decimal digits of n, which is at least 1: the bit length times log10(2)
// (1233 / 4096), low by at most one.
inline int decimal_digits(std::uint64_t n) {
  const auto guess = static_cast<int>((std::bit_width(n) * 1233) >> 12);
  return guess + (n >= kIntegerPowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// |value| times 10^Decimals, rounded as the 23-digit form and then the half rule round it (see
// exact_scaled in field_format.cpp for why), from the binary value m * 2^q: the integer
// m * 5^Decimals shifted by q + Decimals bits, when fewer than 64 bits fall after the point and
// the result is below 2^64. A part after the point farther from one half than a whole unit of
// the 23rd significant digit rounds the same way either way; 2^-9 is always farther (a scaled
// value below 10^20 has that unit at most 10^-3), so only a part nearer than that is measured
// against its own unit. Returns false when it cannot tell.
template <int Decimals>
bool scaled_exactly(double magnitude, std::uint64_t& scaled) {
  constexpr std::uint64_t kFive = [] {
    std::uint64_t p = 1;
    for (int i = 0; i < Decimals; ++i) p *= 5;
    return p;
  }();
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int drop = 1075 - biased - Decimals;
  if (biased == 0 || drop < 1 || drop > 63) return false;  // zero and subnormals too
  const auto product = static_cast<unsigned __int128>(m) * kFive;
  const auto high = static_cast<std::uint64_t>(product >> 64);
  const auto low = static_cast<std::uint64_t>(product);
  if ((high >> drop) != 0) return false;
  const std::uint64_t whole = (high << (64 - drop)) | (low >> drop);
  const std::uint64_t rest = low & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const std::uint64_t from_half = rest >= half ? rest - half : half - rest;
  if (whole == UINT64_MAX) return false;
  if (from_half <= (half >> 8)) {
    const double distance =
        static_cast<double>(from_half) *
        kExactPowersOfTen[static_cast<std::size_t>(23 - decimal_digits(whole + 1))];
    const auto two_to_drop = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + drop) << 52);
    if (!(distance > two_to_drop)) return false;
  }
  scaled = whole + (rest >= half ? 1 : 0);
  return true;
}

// A magnitude in two parts: the integer part and the digits after the point, scaled and rounded.
struct FieldParts {
  std::uint64_t integer = 0;
  std::uint64_t fraction = 0;  // below 10^Decimals
};

// The parts from one multiplication in doubles, for a magnitude below 10^Columns. The part of
// the magnitude after the point is exact (a double less its integer part), and its product with
// 10^Decimals is within 10^Decimals * 2^-53 of the exact one; rounding to 23 significant digits
// moves the scaled value, of at most Columns + Decimals integer digits, by at most half of
// 10^(Columns + Decimals - 23). A part after the point of the product farther from one half than
// both together (kSlack) rounds as the definition rounds. False when it cannot tell.
template <int Columns, int Decimals>
[[gnu::always_inline]] inline bool parts_quickly(double magnitude, FieldParts& parts) {
  static_assert(Columns >= 0 && Columns <= 8 && Decimals >= 0 && Decimals <= 14);
  constexpr double kSlack =
      kExactPowersOfTen[Decimals] * 0x1p-53 + 0.5 / kExactPowersOfTen[23 - Columns - Decimals];
  static_assert(kSlack < 0.25);
  const auto integer = static_cast<std::int64_t>(magnitude);
  const double product = (magnitude - static_cast<double>(integer)) * kExactPowersOfTen[Decimals];
  const auto whole = static_cast<std::int64_t>(product);
  const double part = product - static_cast<double>(whole);
  if (!(std::fabs(part - 0.5) > kSlack)) return false;
  parts.integer = static_cast<std::uint64_t>(integer);
  parts.fraction = static_cast<std::uint64_t>(whole) + (part > 0.5 ? 1 : 0);
  if (parts.fraction == kIntegerPowersOfTen[Decimals]) {  // rounded up into the integer part
    parts.fraction = 0;
    ++parts.integer;
  }
  return true;
}

// The parts of a magnitude below 10^Columns: quickly where that can tell, otherwise exactly.
template <int Columns, int Decimals>
[[gnu::always_inline]] inline bool field_parts(double magnitude, FieldParts& parts) {
  if (parts_quickly<Columns, Decimals>(magnitude, parts)) return true;
  std::uint64_t scaled = 0;
  if (!scaled_exactly<Decimals>(magnitude, scaled)) return false;
  parts.integer = scaled / kIntegerPowersOfTen[Decimals];
  parts.fraction = scaled % kIntegerPowersOfTen[Decimals];
  return true;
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

// The digits after the point, Decimals of them (at most 16), stored at `to`; up to 16 bytes
// are written over.
template <int Decimals>
void put_fraction_digits(char* to, std::uint64_t fraction) {
  if constexpr (Decimals > 8) {
    constexpr std::uint64_t kLowUnit = kIntegerPowersOfTen[Decimals - 8];
    constexpr auto kLowScale = static_cast<std::uint32_t>(kIntegerPowersOfTen[16 - Decimals]);
    const auto high = static_cast<std::uint32_t>(fraction / kLowUnit);
    const auto low = static_cast<std::uint32_t>(fraction % kLowUnit) * kLowScale;
#if defined(__SSE2__)
    const __m128i chars = sixteen_digit_characters(
        _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), chars);
#else
    const CharacterWord high_chars = eight_digit_characters(high);
    const CharacterWord low_chars = eight_digit_characters(low);
    std::memcpy(to, &high_chars, sizeof high_chars);
    std::memcpy(to + 8, &low_chars, sizeof low_chars);
#endif
  } else if constexpr (Decimals > 4) {
    constexpr auto kScale = static_cast<std::uint32_t>(kIntegerPowersOfTen[8 - Decimals]);
    const CharacterWord chars =
        eight_digit_characters(static_cast<std::uint32_t>(fraction) * kScale);
    std::memcpy(to, &chars, sizeof chars);
  } else if constexpr (Decimals > 0) {
    constexpr auto kScale = static_cast<std::uint32_t>(kIntegerPowersOfTen[4 - Decimals]);
    const std::uint32_t chars =
        four_digit_characters(static_cast<std::uint32_t>(fraction) * kScale);
    std::memcpy(to, &chars, sizeof chars);
  }
}

// A field of Width columns and Decimals digits after the point, Columns = Width - Decimals - 1
// of them in front of it: the integer digits with their blanks and sign in one word, the point,
// the digits after it. False when the value does not fit, which is asterisks.
template <int Width, int Decimals>
[[gnu::always_inline]] inline bool put_field_parts(bool negative, const FieldParts& parts,
                                                   char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  // The integer digits and a sign within the columns before the point; a zero in front of the
  // point when there are no integer digits and there is room.
  const int sign = negative ? 1 : 0;
  if (kColumns < sign || parts.integer >= kIntegerPowersOfTen[kColumns - sign]) return false;
  const CharacterWord kept = kColumns > sign ? byte_mark(7) : 0;
  const CharacterWord digits = integer_characters(static_cast<std::uint32_t>(parts.integer));
  store_last_bytes<kColumns>(room, blanked_digits(digits, kept, negative));
  room[kColumns] = '.';
  put_fraction_digits<Decimals>(room + kColumns + 1, parts.fraction);
  return true;
}

// A short field whose every digit comes from one word: the scaled magnitude n (below 10^8) as
// eight digits, of which the last Decimals follow the point and the Positions = 8 - Decimals
// before them are integer digits or blanks. The leading zeros are made blanks by one mask (the
// bits below the lowest digit that is not zero, kept from reaching the last integer digit when a
// zero stands in front of the point, and from reaching the digits after it), and a minus sign
// goes into the highest of those blanks. False when the value needs more columns than the word
// gives it, for the caller to take the longer way.
template <int Width, int Decimals>
[[gnu::always_inline]] inline bool put_from_one_word(bool negative, std::uint64_t n, char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  constexpr int kPositions = 8 - Decimals;
  constexpr int kShown = kColumns < kPositions ? kColumns : kPositions;  // columns in the word
  static_assert(kPositions >= 1 && kShown + Decimals >= 1);
  // The integer digits and a sign within the columns before the point that the word gives.
  const int sign = negative ? 1 : 0;
  if (kShown < sign || n >= kIntegerPowersOfTen[kShown - sign + Decimals]) return false;
  const CharacterWord chars = integer_characters(static_cast<std::uint32_t>(n));
  // A zero in front of the point when there are no integer digits and there is room.
  constexpr CharacterWord kDecimals = Decimals > 0 ? byte_mark(kPositions) : 0;
  const CharacterWord kept = (kColumns > sign ? byte_mark(kPositions - 1) : 0) | kDecimals;
  const CharacterWord field = blanked_digits(chars, kept, negative);
  if constexpr (kColumns > kPositions) {
    std::memset(room, ' ', 8);
    std::memcpy(room + (kColumns - kPositions), &field, sizeof field);
  } else {
    store_last_bytes<kColumns + Decimals>(room, field);
  }
  room[kColumns] = '.';
  if constexpr (Decimals > 0) store_last_bytes<Decimals>(room + kColumns + 1, field);
  return true;
}

// The scaled magnitude of a short field from one multiplication in doubles, when it is below
// 10^8: within 2^-13 of the exact scaled value, and rounding to 23 significant digits moves that
// by less than 2^-30, so a part after the point more than 2^-12 away from one half rounds the
// same way. False when it cannot tell.
template <int Decimals>
[[gnu::always_inline]] inline bool scaled_in_one_word(double magnitude, std::uint64_t& n) {
  const double product = magnitude * kExactPowersOfTen[Decimals];
  if (!(product < 1e8)) return false;
  const auto whole = static_cast<std::int64_t>(product);
  const double part = product - static_cast<double>(whole);
  if (!(std::fabs(part - 0.5) > 0x1p-12)) return false;
  n = static_cast<std::uint64_t>(whole) + (part > 0.5 ? 1 : 0);
  return true;
}

// Whether the shape is one the word-wise fixed-point field takes: at most eight columns in
// front of the point, at most 14 digits after it, at least one digit in all, little-endian.
template <int Width, int Decimals>
inline constexpr bool kWordWiseFixed =
    std::endian::native == std::endian::little&& Decimals >= 0 && Decimals <= 14 && Width >= 2 &&
    Width - Decimals - 1 >= 0 && Width - Decimals - 1 <= 8;

template <int Width, int Decimals>
void put_fixed_field_quickly(double value, char* room) {
  if constexpr (kWordWiseFixed<Width, Decimals>) {
    constexpr int kColumns = Width - Decimals - 1;
    const double magnitude = std::fabs(value);
    if constexpr (Decimals <= 7) {
      std::uint64_t n = 0;
      if (scaled_in_one_word<Decimals>(magnitude, n) &&
          put_from_one_word<Width, Decimals>(std::signbit(value), n, room))
        return;
    }
    if (magnitude < kExactPowersOfTen[kColumns]) {
      FieldParts parts;
      if (field_parts<kColumns, Decimals>(magnitude, parts)) {
        if (!put_field_parts<Width, Decimals>(std::signbit(value), parts, room))
          std::memset(room, '*', Width);
        return;
      }
    } else if (magnitude <= std::numeric_limits<double>::max()) {
      // 10^Columns or more has too many integer digits however it is rounded. (Infinities and
      // NaN are written in words, the general way.)
      std::memset(room, '*', Width);
      return;
    }
  }
  put_fixed_quickly(value, Width, Decimals, room);
}

// An integer field of Width columns (at most 16), its digits, blanks and sign in one word.
template <int Width>
void put_integer_field_quickly(std::int32_t value, char* room) {
  if constexpr (std::endian::native == std::endian::little && Width >= 1 && Width <= 16) {
    const bool negative = value < 0;
    const std::uint32_t magnitude =
        negative ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // Eight digits and a sign would put the sign in front of the word.
    constexpr std::uint32_t kReach = Width > 8 ? 10000000U : 100000000U;
    if (magnitude < kReach) {
      // Digits and a sign within the width; zero is one digit.
      if constexpr (Width <= 8) {
        if (magnitude >= kIntegerPowersOfTen[Width - (negative ? 1 : 0)]) {
          std::memset(room, '*', Width);
          return;
        }
      }
      const CharacterWord chars =
          blanked_digits(integer_characters(magnitude), byte_mark(7), negative);
      if constexpr (Width > 8) {
        std::memset(room, ' ', Width - 8);
        store_last_bytes<8>(room + (Width - 8), chars);
      } else {
        store_last_bytes<Width>(room, chars);
      }
      return;
    }
  }
  put_integer_quickly(value, Width, room);
}

}  // namespace lf::internal

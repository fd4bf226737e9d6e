#pragma once
// Fields whose width and decimals are known when the program is compiled, as those of every
// planned line are: the powers of ten and the splits of the digits become constants, the digits
// are laid out in words (core/text_out/internal/digit_words.hpp) from the scaled magnitude
// (core/text_out/internal/field_scaling.hpp), and the field is stored a word at a time.
// Whatever these cannot take (a value out of their reach, one too close to a half, a field wider
// than they hold, a big-endian machine) goes to the fast ways of any field
// (internal::put_fixed_quickly, internal::put_integer_quickly).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/basics/powers_of_ten.hpp"
#include "core/text_out/field_format.hpp"
#include "core/text_out/internal/digit_words.hpp"
#include "core/text_out/internal/field_scaling.hpp"

namespace lf::internal {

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

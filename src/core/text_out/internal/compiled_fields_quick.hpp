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
#include <type_traits>

#include "core/basics/powers_of_ten.hpp"
#include "core/text_out/field_format.hpp"
#include "core/text_out/internal/digit_words.hpp"
#include "core/text_out/internal/field_scaling.hpp"

namespace lf::internal {

// The digits after the point, Decimals of them (at most 16), stored at `to`; up to 16 bytes
// are written over.
template <int Decimals, typename Fraction>
[[gnu::always_inline]] inline void put_fraction_digits(char* to, Fraction fraction) {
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
  } else if constexpr (Decimals > 6) {
    constexpr auto kScale = static_cast<std::uint32_t>(kIntegerPowersOfTen[8 - Decimals]);
    const CharacterWord chars =
        eight_digit_characters(static_cast<std::uint32_t>(fraction) * kScale);
    std::memcpy(to, &chars, sizeof chars);
  } else if constexpr (Decimals > 3) {
    // The first Decimals - 3 digits and the last three, each from the table.
    const auto thousands = static_cast<std::uint32_t>(fraction / 1000);
    const auto last_three = static_cast<std::uint32_t>(fraction) - thousands * 1000;
    const CharacterWord chars = (three_digits_high(thousands) >> (8 * (7 - Decimals))) |
                                static_cast<CharacterWord>(three_digits_high(last_three) >> 8)
                                    << (8 * (Decimals - 3));
    std::memcpy(to, &chars, sizeof chars);
  } else if constexpr (Decimals > 0) {
    const std::uint32_t chars =
        three_digits_high(static_cast<std::uint32_t>(fraction)) >> (8 * (4 - Decimals));
    std::memcpy(to, &chars, sizeof chars);
  }
}

// The Columns columns in front of the point of a field whose integer part, and the sign of a
// negative value, fit in them: below a thousand with their blanks from the table (a zero in
// front of the point included), otherwise from the eight digits of the integer part, a zero in
// front of the point where there is room beside the sign. Up to eight bytes are written over.
template <int Columns>
[[gnu::always_inline]] inline void put_integer_columns(bool negative, std::uint64_t integer,
                                                       char* room) {
  static_assert(Columns >= 0 && Columns <= 8);
  if constexpr (Columns >= 2) {
    if (integer < 1000) {
      const CharacterWord columns = blanked_in_eight(static_cast<std::uint32_t>(integer));
      store_last_bytes<Columns>(room, negative ? signed_columns(columns) : columns);
      return;
    }
  }
  const CharacterWord kept = Columns > (negative ? 1 : 0) ? byte_mark(7) : 0;
  const CharacterWord values = eight_digit_values(static_cast<std::uint32_t>(integer));
  store_last_bytes<Columns>(room, blanked_digits(values, kept, negative));
}

// A field of Width columns and Decimals digits after the point, Columns = Width - Decimals - 1
// of them in front of it: the integer digits with their blanks and sign in one word, the point,
// the digits after it. False when the value does not fit, which is asterisks.
template <int Width, int Decimals>
[[gnu::always_inline]] inline bool put_field_parts(bool negative, const FieldParts& parts,
                                                   char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  // The integer digits and a sign within the columns before the point (four columns or more
  // hold a sign and three digits); a zero in front of the point when there are no integer
  // digits and there is room.
  if (!(kColumns >= 4 && parts.integer < 1000)) {
    const int sign = negative ? 1 : 0;
    if (kColumns < sign || parts.integer >= kIntegerPowersOfTen[kColumns - sign]) return false;
  }
  put_integer_columns<kColumns>(negative, parts.integer, room);
  room[kColumns] = '.';
  put_fraction_digits<Decimals>(room + kColumns + 1, parts.fraction);
  return true;
}

// The scaled magnitude of a short field, rounded, when it is below the limit (at most 10^10):
// from one multiplication in doubles and one half added, each rounding by at most 2^-53 of the
// limit, while rounding to 23 significant digits moves the exact scaled value by less than
// 10^-23 of it; so a sum farther from a whole number than 2^-48 of the limit rounds as the
// definition rounds, and is below the limit exactly when its whole part is. False when it
// cannot tell, or the value is not below the limit (infinities and NaN are not).
// The limit's exponent is the template argument (10^LimitDigits), since not every compiler the
// fuzzer is built with takes a double there.
template <int Decimals, int LimitDigits>
[[gnu::always_inline]] inline bool rounded_below(double magnitude, double limit, std::uint64_t& n) {
  static_assert(LimitDigits <= 10);
  constexpr double kSlack = kExactPowersOfTen[LimitDigits] * 0x1p-48;
  const double shifted = magnitude * kExactPowersOfTen[Decimals] + 0.5;
  if (!(shifted < limit)) return false;
  const auto whole = static_cast<std::int64_t>(shifted);
  const double part = shifted - static_cast<double>(whole);
  if (!(std::fabs(part - 0.5) < 0.5 - kSlack)) return false;
  n = static_cast<std::uint64_t>(whole);
  return true;
}

// A short field with at least two columns in front of the point whose integer part is below a
// thousand, as most are: its columns in front of the point with their blanks and sign from the
// table (core/text_out/internal/digit_words.hpp), the digits after the point from it too, three
// at a time. False when the value is out of this reach (with a sign, two columns in front of
// the point hold one digit, three hold two) or its rounding cannot be told, for the caller to
// take another way.
template <int Width, int Decimals>
[[gnu::always_inline]] inline bool put_below_thousand(double value, char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  static_assert(kColumns >= 2 && Decimals <= 7);
  constexpr int kDigits = kColumns < 3 ? kColumns : 3;
  constexpr int kSignedDigits = kColumns - 1 < 3 ? kColumns - 1 : 3;
  constexpr int kLimitDigits = kDigits + Decimals;
  constexpr double kLimit = kExactPowersOfTen[kLimitDigits];
  constexpr double kSignedLimit = kExactPowersOfTen[kSignedDigits + Decimals];
  const bool negative = std::signbit(value);
  std::uint64_t n = 0;
  if (!rounded_below<Decimals, kLimitDigits>(std::fabs(value), negative ? kSignedLimit : kLimit, n))
    return false;
  // Below 2^32 the parts come from 32-bit arithmetic.
  using Scaled = std::conditional_t<(kLimit <= 4294967295.0), std::uint32_t, std::uint64_t>;
  constexpr auto kUnit = static_cast<Scaled>(kIntegerPowersOfTen[Decimals]);
  const auto scaled = static_cast<Scaled>(n);
  const auto integer = static_cast<std::uint32_t>(scaled / kUnit);
  const CharacterWord columns = blanked_in_eight(integer);
  store_last_bytes<kColumns>(room, negative ? signed_columns(columns) : columns);
  room[kColumns] = '.';
  put_fraction_digits<Decimals>(room + kColumns + 1, scaled - integer * kUnit);
  return true;
}

// A short field whose every digit comes from one word: the scaled magnitude n (below 10^8) as
// eight digits, of which the last Decimals follow the point and the Positions = 8 - Decimals
// before them are integer digits or blanks. The leading zeros are made blanks by one mask (the
// bits below the lowest digit that is not zero, kept from reaching the last integer digit when a
// zero stands in front of the point, and from reaching the digits after it), and a minus sign
// goes into the highest of those blanks. False when the value needs more columns than the word
// gives it (the limit of the scaled magnitude: 10^(columns given + Decimals), one column less
// for a sign), for the caller to take the longer way.
template <int Width, int Decimals>
[[gnu::always_inline]] inline bool put_from_one_word(double value, char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  constexpr int kPositions = 8 - Decimals;
  constexpr int kShown = kColumns < kPositions ? kColumns : kPositions;  // columns in the word
  static_assert(kPositions >= 1 && kShown + Decimals >= 1);
  constexpr int kLimitDigits = kShown + Decimals;
  constexpr double kLimit = kExactPowersOfTen[kLimitDigits];
  constexpr double kSignedLimit = kShown >= 1 ? kExactPowersOfTen[kShown - 1 + Decimals] : 0.0;
  const bool negative = std::signbit(value);
  std::uint64_t n = 0;
  if (!rounded_below<Decimals, kLimitDigits>(std::fabs(value), negative ? kSignedLimit : kLimit, n))
    return false;
  // A zero in front of the point when there are no integer digits and there is room.
  constexpr CharacterWord kDecimals = Decimals > 0 ? byte_mark(kPositions) : 0;
  constexpr CharacterWord kKept = (kColumns > 0 ? byte_mark(kPositions - 1) : 0) | kDecimals;
  constexpr CharacterWord kSignedKept = (kColumns > 1 ? byte_mark(kPositions - 1) : 0) | kDecimals;
  const CharacterWord field = blanked_digits(eight_digit_values(static_cast<std::uint32_t>(n)),
                                             negative ? kSignedKept : kKept, negative);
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

// The fields the word-wise ways leave: those whose rounding one multiplication cannot tell,
// the longer ones, those out of reach. Kept out of line, so that the common field needs no
// frame.
template <int Width, int Decimals>
[[gnu::noinline]] void put_fixed_field_the_longer_way(double value, char* room) {
  if constexpr (kWordWiseFixed<Width, Decimals>) {
    constexpr int kColumns = Width - Decimals - 1;
    const double magnitude = std::fabs(value);
    if (magnitude < kExactPowersOfTen[kColumns]) {
      FieldParts parts;
      if (exact_parts<Decimals>(magnitude, parts) ||
          parts_quickly<kColumns, Decimals>(magnitude, parts)) {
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

template <int Width, int Decimals>
void put_fixed_field_quickly(double value, char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  if constexpr (kWordWiseFixed<Width, Decimals> && Decimals <= 7) {
    if constexpr (kColumns >= 2) {
      if (put_below_thousand<Width, Decimals>(value, room)) return;
    }
    // Three columns or fewer in front of the point are all below a thousand.
    if constexpr (kColumns < 2 || kColumns > 3) {
      if (put_from_one_word<Width, Decimals>(value, room)) return;
    }
  } else if constexpr (kWordWiseFixed<Width, Decimals>) {
    const double magnitude = std::fabs(value);
    FieldParts parts;
    if (magnitude < kExactPowersOfTen[kColumns] &&
        parts_quickly<kColumns, Decimals>(magnitude, parts)) {
      if (!put_field_parts<Width, Decimals>(std::signbit(value), parts, room))
        std::memset(room, '*', Width);
      return;
    }
  }
  put_fixed_field_the_longer_way<Width, Decimals>(value, room);
}

// An integer field of Width columns (at most eight) whose magnitude, below 10^6, and sign fit
// in them: below a thousand with its blanks from the table, otherwise the thousands with their
// blanks and the last three digits beside them. Up to eight bytes are written over.
template <int Width>
[[gnu::always_inline]] inline void put_below_million(bool negative, std::uint32_t magnitude,
                                                     char* room) {
  static_assert(Width >= 1 && Width <= 8);
  if constexpr (Width >= 4) {
    if (magnitude >= 1000) {
      // The thousands with their blanks and sign in the columns before the last three.
      const std::uint32_t thousands = magnitude / 1000;
      const CharacterWord head = blanked_in_eight(thousands);
      store_last_bytes<Width - 3>(room, negative ? signed_columns(head) : head);
      const std::uint32_t last_three = three_digits_high(magnitude - thousands * 1000) >> 8;
      std::memcpy(room + (Width - 3), &last_three, sizeof last_three);
      return;
    }
  }
  const CharacterWord columns = blanked_in_eight(magnitude);
  store_last_bytes<Width>(room, negative ? signed_columns(columns) : columns);
}

// An integer field of Width columns (at most 16): below a million with its blanks from the table,
// otherwise its digits, blanks and sign in one word.
template <int Width>
void put_integer_field_quickly(std::int32_t value, char* room) {
  if constexpr (std::endian::native == std::endian::little && Width >= 1 && Width <= 8) {
    const bool negative = value < 0;
    const std::uint32_t magnitude =
        negative ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // Digits and a sign within the width; zero is one digit.
    constexpr auto kLimit = static_cast<std::uint32_t>(kIntegerPowersOfTen[Width]);
    constexpr auto kSignedLimit = static_cast<std::uint32_t>(kIntegerPowersOfTen[Width - 1]);
    if (magnitude >= (negative ? kSignedLimit : kLimit)) {
      std::memset(room, '*', Width);
    } else if (Width <= 6 || magnitude < 1000000) {
      put_below_million<Width>(negative, magnitude, room);
    } else {
      store_last_bytes<Width>(
          room, blanked_digits(eight_digit_values(magnitude), byte_mark(7), negative));
    }
    return;
  } else if constexpr (std::endian::native == std::endian::little && Width > 8 && Width <= 16) {
    const bool negative = value < 0;
    const std::uint32_t magnitude =
        negative ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // Eight digits and a sign would put the sign in front of the word.
    if (magnitude < 10000000U) {
      std::memset(room, ' ', Width - 8);
      store_last_bytes<8>(room + (Width - 8),
                          blanked_digits(eight_digit_values(magnitude), byte_mark(7), negative));
      return;
    }
  }
  put_integer_quickly(value, Width, room);
}

}  // namespace lf::internal

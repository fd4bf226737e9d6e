#pragma once
// Fields whose width and decimals are known when the program is compiled, as those of every
// planned line are: the powers of ten and the splits of the digits become constants, the digits
// are laid out in words (core/text_out/internal/digit_words.hpp) from the scaled magnitude
// (core/text_out/internal/field_scaling.hpp), and the field is stored a word at a time.
// Whatever these cannot take (a value out of their reach, one too close to a half, a field wider
// than they hold, a big-endian machine) goes to the fast ways of any field
// (internal::put_fixed_quickly, internal::put_integer_quickly).
#include <bit>
#include <cfloat>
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
    const CharacterWord chars = (three_digits(thousands) >> (8 * (6 - Decimals))) |
                                static_cast<CharacterWord>(three_digits(last_three))
                                    << (8 * (Decimals - 3));
    std::memcpy(to, &chars, sizeof chars);
  } else if constexpr (Decimals > 0) {
    const std::uint32_t chars =
        three_digits(static_cast<std::uint32_t>(fraction)) >> (8 * (3 - Decimals));
    std::memcpy(to, &chars, sizeof chars);
  }
}

// The Columns columns in front of the point of a field whose integer part, and the sign of a
// negative value, fit in them: below a thousand with their blanks from the table (a zero in
// front of the point included), otherwise from the eight digits of the integer part, a zero in
// front of the point where there is room beside the sign. Up to eight bytes are written over.
template <int Columns, bool Negative>
[[gnu::always_inline]] inline void put_integer_columns(std::uint64_t integer, char* room) {
  static_assert(Columns >= 0 && Columns <= 8);
  if constexpr (Columns >= 2) {
    if (integer < 1000) {
      const CharacterWord columns = blanked_in_eight(static_cast<std::uint32_t>(integer));
      store_last_bytes<Columns>(room, Negative ? signed_columns(columns) : columns);
      return;
    }
  }
  constexpr CharacterWord kKept = Columns > (Negative ? 1 : 0) ? byte_mark(7) : 0;
  const CharacterWord values = eight_digit_values(static_cast<std::uint32_t>(integer));
  store_last_bytes<Columns>(room, blanked_digits(values, kKept, Negative));
}

// A field of Width columns and Decimals digits after the point, Columns = Width - Decimals - 1
// of them in front of it: the integer digits with their blanks and sign in one word, the point,
// the digits after it. False when the value does not fit, which is asterisks.
template <int Width, int Decimals, bool Negative>
[[gnu::always_inline]] inline bool put_field_parts(const FieldParts& parts, char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  // The integer digits and a sign within the columns before the point (four columns or more
  // hold a sign and three digits); a zero in front of the point when there are no integer
  // digits and there is room.
  if (!(kColumns >= 4 && parts.integer < 1000)) {
    constexpr int kSign = Negative ? 1 : 0;
    if (kColumns < kSign || parts.integer >= kIntegerPowersOfTen[kColumns - kSign]) return false;
  }
  put_integer_columns<kColumns, Negative>(parts.integer, room);
  room[kColumns] = '.';
  put_fraction_digits<Decimals>(room + kColumns + 1, parts.fraction);
  return true;
}

// The scaled magnitude of a short field, rounded, when it is below a limit of at most 10^10:
// from one multiplication in doubles. The product is within half its unit in the last place of
// the exact scaled magnitude, and its part after the point is a multiple of that unit (below
// 2^34 the unit is at most 2^-18); so a product that is not exactly a half above a whole number
// is at least a whole unit from the nearest half, and the exact value lies on the same side of
// it, more than 2^-54 of it away, farther than rounding to 23 significant digits moves it (10^-22
// of it): the field rounds to the whole number nearest the product. Adding 2^52 rounds the
// product to that number, which the low bits of the sum then hold. A product of exactly a half
// is settled from the binary value (tie_rounded). `Reach` is the limit less one half: a product
// below it rounds to below the limit; kReach's exponent is the template argument, since not
// every compiler the fuzzer is built with takes a double there. False when the product is not
// below it (infinities and NaN are not), or a half cannot be told.
template <int Decimals, int LimitDigits, typename Scaled>
[[gnu::always_inline]] inline bool rounded_below(double magnitude, Scaled& n) {
  static_assert(LimitDigits <= 10);
  constexpr double kReach = kExactPowersOfTen[LimitDigits] - 0.5;
  constexpr double kTwoToFiftyTwo = 0x1p52;  // a sum at or above it holds whole numbers only
  const double product = magnitude * kExactPowersOfTen[Decimals];
  if (!(product < kReach)) return false;
  const double sum = product + kTwoToFiftyTwo;
  const double from_nearest = product - (sum - kTwoToFiftyTwo);
  n = static_cast<Scaled>(std::bit_cast<std::uint64_t>(sum) & ((std::uint64_t{1} << 52) - 1));
  if (std::fabs(from_nearest) == 0.5) [[unlikely]] {
    std::uint64_t tie = 0;
    if (!tie_rounded<Decimals>(magnitude, n - (from_nearest < 0 ? 1 : 0), tie)) return false;
    n = static_cast<Scaled>(tie);
  }
  return true;
}

// The type that holds a scaled magnitude below 10^LimitDigits: 32 bits below 2^32.
template <int LimitDigits>
using ScaledBelow = std::conditional_t<(LimitDigits <= 9), std::uint32_t, std::uint64_t>;

// A short field with at least two columns in front of the point whose integer part is below a
// thousand, as most are: its columns in front of the point with their blanks and sign from the
// table (core/text_out/internal/digit_words.hpp), the digits after the point from it too, three
// at a time. False when the magnitude is out of this reach (with a sign, two columns in front of
// the point hold one digit, three hold two) or its rounding cannot be told, for the caller to
// take another way.
template <int Width, int Decimals, bool Negative>
[[gnu::always_inline]] inline bool put_below_thousand(double magnitude, char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  static_assert(kColumns >= 2 && Decimals <= 7);
  constexpr int kDigitColumns = Negative ? kColumns - 1 : kColumns;  // a sign takes one
  constexpr int kLimitDigits = (kDigitColumns < 3 ? kDigitColumns : 3) + Decimals;
  using Scaled = ScaledBelow<kLimitDigits>;
  Scaled scaled = 0;
  if (!rounded_below<Decimals, kLimitDigits>(magnitude, scaled)) return false;
  constexpr auto kUnit = static_cast<Scaled>(kIntegerPowersOfTen[Decimals]);
  const auto integer = static_cast<std::uint32_t>(scaled / kUnit);
  const CharacterWord columns = blanked_in_eight(integer);
  store_last_bytes<kColumns>(room, Negative ? signed_columns(columns) : columns);
  room[kColumns] = '.';
  put_fraction_digits<Decimals>(room + kColumns + 1, scaled - integer * kUnit);
  return true;
}

// A short field whose every digit comes from one word: the scaled magnitude n (below 10^8) as
// eight digits, of which the last Decimals follow the point and the Positions = 8 - Decimals
// before them are integer digits or blanks. The leading zeros are made blanks by one mask (the
// bits below the lowest digit that is not zero, kept from reaching the last integer digit when a
// zero stands in front of the point, and from reaching the digits after it), and a minus sign
// goes into the highest of those blanks. False when the magnitude needs more columns than the
// word gives it (the limit of the scaled magnitude: 10^(columns given + Decimals), one column
// less for a sign), for the caller to take the longer way.
template <int Width, int Decimals, bool Negative>
[[gnu::always_inline]] inline bool put_from_one_word(double magnitude, char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  constexpr int kPositions = 8 - Decimals;
  constexpr int kShown = kColumns < kPositions ? kColumns : kPositions;  // columns in the word
  static_assert(kPositions >= 1 && kShown + Decimals >= 1);
  if constexpr (Negative && kShown < 1) {
    return false;
  } else {
    constexpr int kLimitDigits = (Negative ? kShown - 1 : kShown) + Decimals;
    std::uint32_t n = 0;
    if (!rounded_below<Decimals, kLimitDigits>(magnitude, n)) return false;
    // A zero in front of the point when there are no integer digits and there is room.
    constexpr CharacterWord kDecimals = Decimals > 0 ? byte_mark(kPositions) : 0;
    constexpr CharacterWord kKept =
        (kColumns > (Negative ? 1 : 0) ? byte_mark(kPositions - 1) : 0) | kDecimals;
    const CharacterWord field = blanked_digits(eight_digit_values(n), kKept, Negative);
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
}

// Whether the shape is one the word-wise fixed-point field takes: at most eight columns in
// front of the point, at most 14 digits after it, at least one digit in all, little-endian, and
// doubles computed as doubles (not in a wider format).
template <int Width, int Decimals>
inline constexpr bool kWordWiseFixed =
    std::endian::native == std::endian::little&& FLT_EVAL_METHOD == 0 && Decimals >= 0 &&
    Decimals <= 14 && Width >= 2 && Width - Decimals - 1 >= 0 && Width - Decimals - 1 <= 8;

// The magnitude of a field of a word-wise shape, the sign given: the short ways for at most
// seven decimals, the parts from one multiplication for more. False when these cannot tell the
// rounding or the magnitude is out of their reach.
template <int Width, int Decimals, bool Negative>
[[gnu::always_inline]] inline bool put_word_wise(double magnitude, char* room) {
  constexpr int kColumns = Width - Decimals - 1;
  if constexpr (Decimals <= 7) {
    if constexpr (kColumns >= 2) {
      if (put_below_thousand<Width, Decimals, Negative>(magnitude, room)) return true;
    }
    // Three columns or fewer in front of the point are all below a thousand.
    if constexpr (kColumns < 2 || kColumns > 3) {
      if (put_from_one_word<Width, Decimals, Negative>(magnitude, room)) return true;
    }
    return false;
  } else {
    FieldParts parts;
    if (!(magnitude < kExactPowersOfTen[kColumns]) ||
        !parts_quickly<kColumns, Decimals>(magnitude, parts))
      return false;
    if (!put_field_parts<Width, Decimals, Negative>(parts, room)) std::memset(room, '*', Width);
    return true;
  }
}

// The fields the word-wise ways leave: those whose rounding one multiplication cannot tell,
// those out of reach, the shapes they do not take. Kept out of line, so that the common field
// needs no frame.
template <int Width, int Decimals>
[[gnu::noinline]] void put_fixed_field_the_longer_way(double value, char* room) {
  if constexpr (kWordWiseFixed<Width, Decimals>) {
    constexpr int kColumns = Width - Decimals - 1;
    const double magnitude = std::fabs(value);
    if (magnitude < kExactPowersOfTen[kColumns]) {
      FieldParts parts;
      if (exact_parts<Decimals>(magnitude, parts) ||
          parts_quickly<kColumns, Decimals>(magnitude, parts)) {
        const bool fits = std::signbit(value)
                              ? put_field_parts<Width, Decimals, true>(parts, room)
                              : put_field_parts<Width, Decimals, false>(parts, room);
        if (!fits) std::memset(room, '*', Width);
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

// A field of a negative value (or of negative zero, or a NaN with its sign bit), out of line:
// most fields the converter writes are of values that are not negative, and their way then
// pays for no sign.
template <int Width, int Decimals>
[[gnu::noinline]] void put_negative_fixed_field(double value, char* room) {
  if constexpr (kWordWiseFixed<Width, Decimals>) {
    if (put_word_wise<Width, Decimals, true>(-value, room)) return;
  }
  put_fixed_field_the_longer_way<Width, Decimals>(value, room);
}

template <int Width, int Decimals>
[[gnu::always_inline]] inline void put_fixed_field_quickly(double value, char* room) {
  if constexpr (kWordWiseFixed<Width, Decimals>) {
    // The bits of a value above zero are above zero as a signed integer; those of zeros,
    // negative values and NaN with a sign bit are not.
    const auto bits = std::bit_cast<std::int64_t>(value);
    if (bits <= 0) {
      // Zero, the commonest value of the operations' listing, is the field of a constant,
      // worked out when compiling.
      if (bits == 0 && put_word_wise<Width, Decimals, false>(0.0, room)) return;
      return put_negative_fixed_field<Width, Decimals>(value, room);
    }
    if (put_word_wise<Width, Decimals, false>(value, room)) return;
  }
  put_fixed_field_the_longer_way<Width, Decimals>(value, room);
}

// An integer field of Width columns (at most eight) whose magnitude, below 10^6, and sign fit
// in them: below a thousand with its blanks from the table, otherwise the thousands with their
// blanks and the last three digits beside them. Up to eight bytes are written over.
template <int Width, bool Negative>
[[gnu::always_inline]] inline void put_below_million(std::uint32_t magnitude, char* room) {
  static_assert(Width >= 1 && Width <= 8);
  if constexpr (Width >= 4) {
    if (magnitude >= 1000) {
      // The thousands with their blanks and sign in the columns before the last three.
      const std::uint32_t thousands = magnitude / 1000;
      const CharacterWord head = blanked_in_eight(thousands);
      store_last_bytes<Width - 3>(room, Negative ? signed_columns(head) : head);
      const std::uint32_t last_three = three_digits(magnitude - thousands * 1000);
      std::memcpy(room + (Width - 3), &last_three, sizeof last_three);
      return;
    }
  }
  const CharacterWord columns = blanked_in_eight(magnitude);
  store_last_bytes<Width>(room, Negative ? signed_columns(columns) : columns);
}

// The integer fields the common way leaves (negative values, those of a million or more, those
// that do not fit, the wider shapes), out of line: an integer field of the converter is mostly
// a count or a number that is not negative, and its way then pays for no sign.
template <int Width>
[[gnu::noinline]] void put_integer_field_the_longer_way(std::int32_t value, char* room) {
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
      if (negative) {
        put_below_million<Width, true>(magnitude, room);
      } else {
        put_below_million<Width, false>(magnitude, room);
      }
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

// An integer field of Width columns: a value from zero to below a million that fits with its
// blanks from the table (one comparison of the value taken as unsigned, which puts every
// negative value above them), anything else the longer way.
template <int Width>
void put_integer_field_quickly(std::int32_t value, char* room) {
  if constexpr (std::endian::native == std::endian::little && Width >= 1 && Width <= 8) {
    constexpr auto kReach =
        static_cast<std::uint32_t>(Width < 6 ? kIntegerPowersOfTen[Width] : 1000000);
    const auto magnitude = static_cast<std::uint32_t>(value);
    if (magnitude < kReach) return put_below_million<Width, false>(magnitude, room);
  }
  put_integer_field_the_longer_way<Width>(value, room);
}

}  // namespace lf::internal

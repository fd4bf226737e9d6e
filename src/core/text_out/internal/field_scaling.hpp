#pragma once
// The scaled, rounded magnitude of a fixed-point field whose decimals are known when the program
// is compiled, worked out as the definition (the 23-significant-digit form, then the half rule)
// would round it: from one multiplication in doubles where that can tell, otherwise exactly from
// the binary value.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/basics/powers_of_ten.hpp"

namespace lf::internal {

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

// Whether |value| times 10^Decimals, exactly, reaches one half above `whole`, for a value whose
// product with 10^Decimals in doubles came to exactly whole + 1/2: the binary value m * 2^q
// scaled is m * 10^Decimals * 2^q, which reaches (2 * whole + 1) / 2 exactly when
// m * 10^Decimals reaches (2 * whole + 1) * 2^(-q - 1), both integers of at most 128 bits.
// With at most six decimals that settles the field as the definition rounds it: both sides are
// multiples of 2^q, so unless they are equal they differ by 2^q or more, which is more than the
// value over 2^53 (1.1 * 10^-16 of it), while rounding the value to 23 significant digits moves
// the scaled one by at most 10^Decimals * 10^-22 / 2 of the value (0.5 * 10^-16 of it). Exactly
// one half rounds up, by the definition's half rule. Sets `scaled` to the rounded scaled
// magnitude; false when it cannot tell (more decimals, a shift out of reach).
template <int Decimals>
bool tie_rounded(double magnitude, std::uint64_t whole, std::uint64_t& scaled) {
  if constexpr (Decimals < 0 || Decimals > 6) {
    return false;
  } else {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52);
    const int shift = 1074 - biased;  // -q - 1 for q = biased - 1075
    if (biased == 0 || shift < 0 || shift > 90 || whole >= (std::uint64_t{1} << 36)) return false;
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const auto value = static_cast<unsigned __int128>(m) * kIntegerPowersOfTen[Decimals];
    const auto half = static_cast<unsigned __int128>(2 * whole + 1) << shift;
    scaled = whole + (value >= half ? 1 : 0);
    return true;
  }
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
// 10^(Columns + Decimals - 23). A product farther from a half than both together (kSlack)
// rounds as the definition rounds: to the whole number nearest it, which adding 2^52 rounds it
// to and leaves in the low bits of the sum. False when it cannot tell.
template <int Columns, int Decimals>
[[gnu::always_inline]] inline bool parts_quickly(double magnitude, FieldParts& parts) {
  static_assert(Columns >= 0 && Columns <= 8 && Decimals >= 0 && Decimals <= 14);
  constexpr double kSlack =
      kExactPowersOfTen[Decimals] * 0x1p-53 + 0.5 / kExactPowersOfTen[23 - Columns - Decimals];
  static_assert(kSlack < 0.25);
  constexpr double kTwoToFiftyTwo = 0x1p52;  // a sum at or above it holds whole numbers only
  const auto integer = static_cast<std::int64_t>(magnitude);
  const double product = (magnitude - static_cast<double>(integer)) * kExactPowersOfTen[Decimals];
  const double sum = product + kTwoToFiftyTwo;
  const double from_nearest = product - (sum - kTwoToFiftyTwo);
  if (!(std::fabs(from_nearest) < 0.5 - kSlack)) return false;
  parts.integer = static_cast<std::uint64_t>(integer);
  parts.fraction = std::bit_cast<std::uint64_t>(sum) & ((std::uint64_t{1} << 52) - 1);
  if (parts.fraction == kIntegerPowersOfTen[Decimals]) {  // rounded up into the integer part
    parts.fraction = 0;
    ++parts.integer;
  }
  return true;
}

// The parts of a magnitude exactly from the binary value, where that can tell.
template <int Decimals>
bool exact_parts(double magnitude, FieldParts& parts) {
  std::uint64_t scaled = 0;
  if (!scaled_exactly<Decimals>(magnitude, scaled)) return false;
  parts.integer = scaled / kIntegerPowersOfTen[Decimals];
  parts.fraction = scaled % kIntegerPowersOfTen[Decimals];
  return true;
}

}  // namespace lf::internal

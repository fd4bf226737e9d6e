#pragma once
// The powers of ten every number reading and writing uses, and the one exact way of turning a
// short decimal into the nearest real.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/basics/table_index.hpp"

namespace lf {

// 10^0 to 10^22 as doubles: all exact, 10^22 being the last power of ten a double holds exactly.
inline constexpr std::array<double, 23> kExactPowersOfTen = [] {
  std::array<double, 23> p{};
  p[0] = 1.0;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10.0;
  return p;
}();

// 10^0 to 10^19: every power of ten a 64-bit unsigned integer holds.
inline constexpr std::array<std::uint64_t, 20> kIntegerPowersOfTen = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The most significant digits a whole number below 2^53 always holds.
inline constexpr int kExactDecimalDigits = 15;

// The nearest real to `whole` times 10^power, for a whole number of at most 15 digits (below
// 2^53, so exact as a double) and a power from -22 to 22 (exact as a double too): one
// multiplication or division, rounded once, gives the correctly rounded value, as the general
// conversion from text would.
inline double exact_decimal(std::uint64_t whole, int power) {
  const double w = static_cast<double>(whole);
  return power < 0 ? w / kExactPowersOfTen[at(-power)] : w * kExactPowersOfTen[at(power)];
}

}  // namespace lf

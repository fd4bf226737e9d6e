#pragma once
// The arithmetic of a translation being read, in the parser and in its quick reading alike. The
// fraction in progress is 0 when nothing is pending, a positive numerator (or a completed
// fraction's twelfths), or minus twelve times the numerator after a slash.
#include <cstdint>

namespace lf::internal {

// The state after a slash. A run of slashes leaves the 32-bit range; the product wraps as a
// 32-bit two's complement product does, without signed overflow.
constexpr std::int32_t after_slash(std::int32_t ish) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ish) *
                                   static_cast<std::uint32_t>(-12));
}

// The twelfths of the pending fraction `ish` (negative) over the digit `d` (2 to 6), truncated
// toward zero. |ish| / d fits even for the most negative value: d is at least 2.
constexpr std::int32_t completed_twelfths(std::int32_t ish, std::int32_t d) {
  return -(ish / d);
}

}  // namespace lf::internal

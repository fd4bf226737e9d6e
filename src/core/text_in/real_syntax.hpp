#pragma once
// The written forms a real value may take in a free-format read, and their conversion.
#include <optional>
#include <string_view>

namespace lf {

// Converts one value token to the nearest 64-bit real, or nothing when the token is not a
// valid real. Accepts an optional sign, digits with at most one point, an exponent (e, E, d, D
// with an optional sign, or a bare sign, followed by digits), and Inf, Infinity and NaN in any
// case. Magnitudes beyond the range become infinity or zero.
// The door of the conversion: the short forms most numbers have take an exact shortcut, except
// in a plain build (core/basics/plain_build.hpp).
std::optional<double> parse_real(std::string_view token);

// The same by the general conversion alone: the reference the shortcuts are compared with.
std::optional<double> parse_real_plainly(std::string_view token);

}  // namespace lf

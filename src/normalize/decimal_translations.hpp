#pragma once
// Operations whose translations are written as decimals ("x+0.5", "-y+.25").
#include <optional>
#include <string>

namespace lf::normalize {

// The operation with each decimal number that stands alone (not as a coefficient of x, y or z)
// written as the fraction of twelfths it is within its own precision: 0.5 is 1/2, 0.333 is
// 1/3, 0.0833 is 1/12 (half a unit of the last digit written). Nothing when the text has no
// decimal; `why` says which decimal is no whole number of twelfths when one is not.
std::optional<std::string> with_fractions(const std::string& operation, std::string& why);

}  // namespace lf::normalize

#pragma once
// A fractional coordinate as a file writes it.
#include <optional>
#include <string_view>

namespace lf::normalize {

// The number a coordinate item gives: a CIF number ("0.1234(5)", "-.25") or a fraction of whole
// numbers ("1/4", "-2/3"); nothing for anything else ("?", ".", "0.1.2", "1/0").
std::optional<double> coordinate_value(std::string_view text);

}  // namespace lf::normalize

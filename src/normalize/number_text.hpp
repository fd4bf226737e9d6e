#pragma once
// Numbers as the plain form writes them.
#include <string>

namespace lf::normalize {

// The shortest decimal text that reads back as exactly `value` (0.25, 1e-05, 90); a reading
// by the converter's free-format reader gives the same 64-bit real.
std::string number_text(double value);

}  // namespace lf::normalize

/*
 * Turns a double into its shortest exact decimal text, whatever the locale.
 */
#include "normalize/number_text.hpp"

#include <charconv>

namespace lf::normalize {

std::string number_text(double value) {
  char digits[32];
  // The shortest form needs at most 24 characters, so 32 always suffice.
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

}  // namespace lf::normalize

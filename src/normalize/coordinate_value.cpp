/*
 * Reads a coordinate first as a CIF number and, when that gives no finite value, as a signed
 * fraction of two whole numbers. Text that fits neither gives nothing.
 */
#include "normalize/coordinate_value.hpp"

#include <charconv>
#include <cmath>
#include <gemmi/numb.hpp>
#include <string>

namespace lf::normalize {
namespace {

// A run of digits, whole, as a number; nothing when it is empty or too long.
std::optional<long> whole_number(std::string_view digits) {
  long value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole run must be consumed, so "3/4", left as the bottom of "2/3/4", is refused.
  if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
    return std::nullopt;
  return value;
}

std::optional<double> fraction(std::string_view text) {
  double sign = 1.0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    sign = text[0] == '-' ? -1.0 : 1.0;
    text.remove_prefix(1);
  }
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view top = text.substr(0, slash);
  const std::string_view bottom = text.substr(slash + 1);
  // The one sign allowed was taken above. from_chars would accept a second minus, so "--1/4" and
  // "1/-4" have to be stopped here.
  if ((!top.empty() && (top[0] == '-' || top[0] == '+')) || (!bottom.empty() && bottom[0] == '-'))
    return std::nullopt;
  const std::optional<long> n = whole_number(top);
  const std::optional<long> d = whole_number(bottom);
  if (!n || !d || *d == 0) return std::nullopt;
  return sign * static_cast<double>(*n) / static_cast<double>(*d);
}

}  // namespace

std::optional<double> coordinate_value(std::string_view text) {
  const std::string item(text);
  const double value = gemmi::cif::as_number(item);
  // as_number answers NaN for text that is no number, which sends "-2/3" on to fraction: sign -1,
  // then 2 over 3.
  if (std::isfinite(value)) return value;
  return fraction(text);
}

}  // namespace lf::normalize

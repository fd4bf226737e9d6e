/*
 * Scans an operation from left to right, copying it except for decimals that stand alone, which
 * become reduced fractions of twelve, so "x+0.5" gives "x+1/2". The first decimal that matches no
 * twelfth ends the scan with a reason in `why`.
 */
#include "normalize/decimal_translations.hpp"

#include <cmath>
#include <numeric>

namespace lf::normalize {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The twelfths a decimal names within half a unit of its last digit, or -1.
long twelfths_of(const std::string& decimal) {
  // Relies on the caller passing only text that holds a point.
  const std::size_t point = decimal.find('.');
  const std::size_t digits = decimal.size() - point - 1;
  const double value = std::strtod(decimal.c_str(), nullptr);
  const double twelfths = std::round(value * 12.0);
  // For 0.333, 3.996 rounds to 4, and 4/12 is 0.00033 away, within the 0.0005 allowed. The tiny
  // factor keeps floating-point rounding from refusing a value right at the edge.
  const double tolerance = 0.5 * std::pow(10.0, -static_cast<double>(digits)) * (1.0 + 1e-9);
  if (digits == 0 || !(std::fabs(value - twelfths / 12.0) <= tolerance) || twelfths > 1e6)
    return -1;
  return static_cast<long>(twelfths);
}

std::string fraction_text(long twelfths) {
  // Nine twelfths share 3 with 12 and give "3/4"; a whole 12 gives "1/1".
  const long common = std::gcd(twelfths, 12L);
  if (twelfths == 0) return "0";
  return std::to_string(twelfths / common) + "/" + std::to_string(12 / common);
}

}  // namespace

std::optional<std::string> with_fractions(const std::string& operation, std::string& why) {
  std::string out;
  bool changed = false;
  std::size_t i = 0;
  while (i < operation.size()) {
    const char c = operation[i];
    const bool starts_number =
        is_digit(c) || (c == '.' && i + 1 < operation.size() && is_digit(operation[i + 1]));
    // A digit after a slash is a denominator, already part of a fraction, so "1/2" is copied
    // through unchanged.
    if (!starts_number || (i > 0 && (is_digit(operation[i - 1]) || operation[i - 1] == '/'))) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < operation.size() && (is_digit(operation[end]) || operation[end] == '.')) ++end;
    const std::string number = operation.substr(i, end - i);
    // Blanks are looked past, so that "0.5 x" still counts as a coefficient.
    std::size_t next = end;
    while (next < operation.size() && operation[next] == ' ') ++next;
    const bool coefficient =
        next < operation.size() && (is_letter(operation[next]) || operation[next] == '*');
    if (number.find('.') == std::string::npos || coefficient) {
      out += number;
    } else {
      const long twelfths = twelfths_of(number);
      if (twelfths < 0) {
        why = "the translation " + number + " is no whole number of twelfths";
        return std::nullopt;
      }
      out += fraction_text(twelfths);
      changed = true;
    }
    i = end;
  }
  // Here `why` is left untouched, which lets a caller tell an operation without lone decimals from
  // a refused one.
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace lf::normalize

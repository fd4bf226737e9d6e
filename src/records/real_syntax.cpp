/*
 * Converts a token to a double, or gives nullopt when its syntax is wrong. parse_real removes the
 * sign and sends words one way and numbers another: split cuts a number into digits and exponent,
 * and convert joins them again in a form std::from_chars accepts. Numbers too large or too small
 * become infinity or zero instead of failing.
 */
#include "records/real_syntax.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace lf {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Only a is folded, so b must be given in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

std::optional<double> parse_word(std::string_view body, bool negative) {
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (equals_ignoring_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

// Exponents are kept within a range far beyond what any 80-column mantissa can bring back
// into the representable range, so that huge written exponents cannot overflow.
constexpr long kExponentLimit = 100000;

struct Parts {
  std::string_view integer_digits;
  std::string_view fraction_digits;
  long exponent = 0;
};

// Splits the unsigned body into mantissa digits and exponent; false when the syntax is wrong.
bool split(std::string_view body, Parts& parts) {
  std::size_t pos = 0;
  while (pos < body.size() && is_digit(body[pos])) ++pos;
  parts.integer_digits = body.substr(0, pos);
  bool point = pos < body.size() && body[pos] == '.';
  if (point) {
    std::size_t start = ++pos;
    while (pos < body.size() && is_digit(body[pos])) ++pos;
    parts.fraction_digits = body.substr(start, pos - start);
  }
  // A point is enough even without digits before it: ".5" and "5." both pass.
  if (parts.integer_digits.empty() && !point) return false;
  if (pos == body.size()) return true;
  char c = body[pos];
  // The exponent letter may be left out when a sign follows the mantissa, so "1.5+3" reads as
  // 1500, like "1.5d3".
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D')
    ++pos;
  else if (c != '+' && c != '-')
    return false;
  bool negative_exponent = false;
  if (pos < body.size() && (body[pos] == '+' || body[pos] == '-'))
    negative_exponent = body[pos++] == '-';
  if (pos == body.size()) return false;
  long exponent = 0;
  for (; pos < body.size(); ++pos) {
    if (!is_digit(body[pos])) return false;
    // Beyond the limit, digits are still checked but no longer added, which keeps the value at
    // 999999 or below.
    if (exponent < kExponentLimit) exponent = exponent * 10 + (body[pos] - '0');
  }
  parts.exponent = negative_exponent ? -exponent : exponent;
  return true;
}

double convert(const Parts& parts) {
  // "<digits>.<digits>e<exponent>" with at most 80 digits and a bounded exponent.
  char text[200];
  std::size_t n = 0;
  for (char c : parts.integer_digits) text[n++] = c;
  if (parts.integer_digits.empty()) text[n++] = '0';
  text[n++] = '.';
  for (char c : parts.fraction_digits) text[n++] = c;
  // Gives the fraction at least one digit without changing the value: "5" becomes "5.0e0" and ".5"
  // becomes "0.50e0".
  text[n++] = '0';
  text[n++] = 'e';
  auto done = std::to_chars(text + n, text + sizeof text, parts.exponent);
  double value = 0.0;
  auto result = std::from_chars(text, done.ptr, value);
  // from_chars reports overflow and underflow with the same error and leaves value alone, so the
  // digits must tell them apart.
  if (result.ec != std::errc::result_out_of_range) return value;
  // Out of range: decide by the decimal position of the first non-zero digit.
  long lead = static_cast<long>(parts.integer_digits.size());
  std::size_t i = 0;
  for (; i < parts.integer_digits.size() && parts.integer_digits[i] == '0'; ++i) --lead;
  if (i == parts.integer_digits.size())
    for (std::size_t j = 0; j < parts.fraction_digits.size() && parts.fraction_digits[j] == '0';
         ++j)
      --lead;
  // "12e400" gives 2 + 400, hence infinity; "0.001e-400" gives -2 - 400, hence zero.
  return lead + parts.exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

std::optional<double> parse_real(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) return std::nullopt;
  // A second sign also ends up here and matches no word, so "+-5" is rejected.
  if (!is_digit(token[0]) && token[0] != '.') return parse_word(token, negative);
  Parts parts;
  if (!split(token, parts)) return std::nullopt;
  double value = convert(parts);
  return negative ? -value : value;
}

}  // namespace lf

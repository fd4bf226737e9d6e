#include "core/text_in/real_syntax.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/basics/ascii.hpp"
#include "core/basics/plain_build.hpp"
#include "core/basics/powers_of_ten.hpp"

namespace lf {
namespace {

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
  if (parts.integer_digits.empty() && !point) return false;
  if (pos == body.size()) return true;
  char c = body[pos];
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
    if (exponent < kExponentLimit) exponent = exponent * 10 + (body[pos] - '0');
  }
  parts.exponent = negative_exponent ? -exponent : exponent;
  return true;
}

// Every double and every half-way point between two doubles has fewer significant decimal
// digits than this, so digits beyond it only matter as "something non-zero follows".
constexpr std::size_t kMaxSignificant = 800;

}  // namespace

namespace internal {

// A value of at most 15 significant digits times a power of ten up to 10^22 either way, worked
// out by exact_decimal. The digits are those from `first` to `last` (exclusive), and the value
// is 0.<digits> times 10^scale.
template <typename Digit>
bool exact_short(const Digit& digit, std::size_t first, std::size_t last, long long scale,
                 double& value) {
  const std::size_t count = last - first;
  if (count > kExactDecimalDigits) return false;
  const long long power = scale - static_cast<long long>(count);
  if (power < -22 || power > 22) return false;
  std::uint64_t whole = 0;
  for (std::size_t i = first; i < last; ++i)
    whole = whole * 10 + static_cast<std::uint64_t>(digit(i) - '0');
  value = exact_decimal(whole, static_cast<int>(power));
  return true;
}

// The form nearly every number in a file has: digits with a point somewhere, no exponent, at
// most 15 digits in all. The digits, leading and trailing zeros included, make a whole number
// below 2^53, and the digits after the point give a power of ten up to 10^15: exact_decimal
// gives the correctly rounded value, as the general conversion would. False, with nothing
// decided, for any other form.
bool plain_decimal(std::string_view body, double& value) {
  if (body.size() > 16) return false;
  std::uint64_t whole = 0;
  std::size_t digits = 0;
  std::size_t after_point = 0;
  bool point = false;
  for (char c : body) {
    if (is_digit(c)) {
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      after_point += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > kExactDecimalDigits) return false;
  value = exact_decimal(whole, -static_cast<int>(after_point));
  return true;
}

}  // namespace internal

namespace {

// The general conversion, through the standard library; `quick` lets a short value take
// exact_short instead.
double convert(const Parts& parts, bool quick) {
  const std::size_t integer_count = parts.integer_digits.size();
  const std::size_t total = integer_count + parts.fraction_digits.size();
  auto digit = [&](std::size_t i) {
    return i < integer_count ? parts.integer_digits[i] : parts.fraction_digits[i - integer_count];
  };
  std::size_t first = 0;
  while (first < total && digit(first) == '0') ++first;
  if (first == total) return 0.0;
  std::size_t last = total;
  while (digit(last - 1) == '0') --last;
  // The value is 0.<digits first..last-1> times ten to the power `scale`. A token of any
  // length fits the fixed buffer: the digits past the limit are replaced by one non-zero digit,
  // which rounds the same way.
  const long long scale =
      static_cast<long long>(integer_count) - static_cast<long long>(first) + parts.exponent;
  double short_value = 0.0;
  if (quick && internal::exact_short(digit, first, last, scale, short_value)) return short_value;
  char text[kMaxSignificant + 32];
  std::size_t n = 0;
  text[n++] = '0';
  text[n++] = '.';
  std::size_t count = last - first;
  const bool cut = count > kMaxSignificant;
  if (cut) count = kMaxSignificant;
  for (std::size_t i = 0; i < count; ++i) text[n++] = digit(first + i);
  if (cut) text[n++] = '1';
  text[n++] = 'e';
  auto done = std::to_chars(text + n, text + sizeof text, scale);
  double value = 0.0;
  auto result = std::from_chars(text, done.ptr, value);
  if (result.ec != std::errc::result_out_of_range) return value;
  // Out of range: the first digit stands at 10^(scale-1).
  return scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The sign, then a word, or a number in any of its forms; `quick` lets the shortcuts take the
// forms they know.
std::optional<double> parse(std::string_view token, bool quick) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) return std::nullopt;
  double plain = 0.0;
  if (quick && internal::plain_decimal(token, plain)) return negative ? -plain : plain;
  if (!is_digit(token[0]) && token[0] != '.') return parse_word(token, negative);
  Parts parts;
  if (!split(token, parts)) return std::nullopt;
  double value = convert(parts, quick);
  return negative ? -value : value;
}

}  // namespace

std::optional<double> parse_real(std::string_view token) {
  return parse(token, !kPlainBuild);
}

std::optional<double> parse_real_plainly(std::string_view token) {
  return parse(token, false);
}

}  // namespace lf

#include "records/field_format.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace lf {
namespace {

// 23 significant digits, as the scientific form with 22 digits after the point gives them.
constexpr int kSignificantDigits = 23;

std::string_view asterisks(int width, char* out) {
  std::memset(out, '*', static_cast<std::size_t>(width));
  return {out, static_cast<std::size_t>(width)};
}

std::string_view right_align(const char* text, int length, int width, char* out) {
  if (length > width) return asterisks(width, out);
  int lead = width - length;
  std::memset(out, ' ', static_cast<std::size_t>(lead));
  std::memcpy(out + lead, text, static_cast<std::size_t>(length));
  return {out, static_cast<std::size_t>(width)};
}

std::string_view format_non_finite(double value, int width, char* out) {
  if (width < 3) return asterisks(width, out);
  if (std::isnan(value)) return right_align("NaN", 3, width, out);
  bool negative = value < 0;
  if (width == 3) return negative ? asterisks(width, out) : right_align("Inf", 3, width, out);
  const char sign = negative ? '-' : '+';
  if (width <= 8) {
    char text[4] = {sign, 'I', 'n', 'f'};
    return right_align(text, 4, width, out);
  }
  char text[9] = {sign, 'I', 'n', 'f', 'i', 'n', 'i', 't', 'y'};
  return right_align(text, 9, width, out);
}

// Digits of |value| scaled by 10^decimals and rounded to an integer, halves up, from the
// 23-significant-digit decimal form. Returns the number of digits (0 for zero), or -1 when the
// integer has more digits than `room`.
int scaled_digits(double magnitude, int decimals, char* digits, int room) {
  if (magnitude == 0.0) return 0;
  // "d.ddd...de+XX": the first digit, the point, 22 more digits, the exponent.
  char sci[48];
  auto done = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific,
                            kSignificantDigits - 1);
  const char* e = sci + kSignificantDigits + 2;  // after "d.ddd...e"
  const bool negative_exponent = *e == '-';
  int exponent = 0;
  for (++e; e < done.ptr; ++e) exponent = exponent * 10 + (*e - '0');
  if (negative_exponent) exponent = -exponent;
  const int keep = exponent + 1 + decimals;  // digits of the scaled integer before rounding
  if (keep < 0) return 0;
  if (keep > room) return -1;
  // Significant digit i is sci[0] for i = 0 and sci[i + 1] after that.
  const int count = keep < kSignificantDigits ? keep : kSignificantDigits;
  if (count > 0) {
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, static_cast<std::size_t>(count - 1));
  }
  if (keep > count) std::memset(digits + count, '0', static_cast<std::size_t>(keep - count));
  if (keep >= kSignificantDigits || sci[keep == 0 ? 0 : keep + 1] < '5') return keep;
  int i = keep - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i >= 0) {
    ++digits[i];
    return keep;
  }
  if (keep + 1 > room) return -1;
  std::memmove(digits + 1, digits, static_cast<std::size_t>(keep));
  digits[0] = '1';
  return keep + 1;
}

}  // namespace

std::string_view format_integer(std::int32_t value, int width, char* out) {
  char text[16];
  auto done = std::to_chars(text, text + sizeof text, value);
  return right_align(text, static_cast<int>(done.ptr - text), width, out);
}

std::string_view format_logical(bool value, int width, char* out) {
  std::memset(out, ' ', static_cast<std::size_t>(width - 1));
  out[width - 1] = value ? 'T' : 'F';
  return {out, static_cast<std::size_t>(width)};
}

std::string_view format_fixed(double value, int width, int decimals, char* out) {
  if (!std::isfinite(value)) return format_non_finite(value, width, out);
  char digits[kMaxFieldWidth];
  const int count = scaled_digits(std::fabs(value), decimals, digits, kMaxFieldWidth - 2);
  if (count < 0) return asterisks(width, out);
  // Sign, integer digits (a zero in front of the point when they are none and there is room),
  // the point and exactly `decimals` digits, right-aligned.
  const bool negative = std::signbit(value);
  const int integer_digits = count > decimals ? count - decimals : 0;
  const int fraction_digits = count - integer_digits;
  const bool leading_zero = integer_digits == 0 && negative + 1 + decimals < width;
  const int length = negative + integer_digits + leading_zero + 1 + decimals;
  if (length > width) return asterisks(width, out);
  char* p = out + (width - length);
  std::memset(out, ' ', static_cast<std::size_t>(width - length));
  if (negative) *p++ = '-';
  std::memcpy(p, digits, static_cast<std::size_t>(integer_digits));
  p += integer_digits;
  if (leading_zero) *p++ = '0';
  *p++ = '.';
  std::memset(p, '0', static_cast<std::size_t>(decimals - fraction_digits));
  p += decimals - fraction_digits;
  std::memcpy(p, digits + integer_digits, static_cast<std::size_t>(fraction_digits));
  return {out, static_cast<std::size_t>(width)};
}

}  // namespace lf

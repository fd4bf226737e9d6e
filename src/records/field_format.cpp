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
  char sci[48];
  auto done = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific,
                            kSignificantDigits - 1);
  char significant[kSignificantDigits];
  significant[0] = sci[0];
  std::memcpy(significant + 1, sci + 2, kSignificantDigits - 1);
  const char* exponent_text = sci + kSignificantDigits + 2;  // after "d.ddd...e"
  if (*exponent_text == '+') ++exponent_text;
  int exponent = 0;
  std::from_chars(exponent_text, done.ptr, exponent);
  int keep = exponent + 1 + decimals;  // digits of the scaled integer before rounding
  if (keep < 0) return 0;
  if (keep > room) return -1;
  int count = keep < kSignificantDigits ? keep : kSignificantDigits;
  std::memcpy(digits, significant, static_cast<std::size_t>(count));
  for (int i = count; i < keep; ++i) digits[i] = '0';
  if (keep >= kSignificantDigits || significant[keep] < '5') return keep;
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
  int count = scaled_digits(std::fabs(value), decimals, digits, kMaxFieldWidth - 2);
  if (count < 0) return asterisks(width, out);
  char text[kMaxFieldWidth + 4];
  int length = 0;
  if (std::signbit(value)) text[length++] = '-';
  int integer_digits = count > decimals ? count - decimals : 0;
  std::memcpy(text + length, digits, static_cast<std::size_t>(integer_digits));
  length += integer_digits;
  bool leading_zero_room = integer_digits == 0 && length + 1 + decimals < width;
  if (leading_zero_room) text[length++] = '0';
  text[length++] = '.';
  int fraction_digits = count - integer_digits;
  for (int i = fraction_digits; i < decimals; ++i) text[length++] = '0';
  std::memcpy(text + length, digits + integer_digits, static_cast<std::size_t>(fraction_digits));
  length += fraction_digits;
  return right_align(text, length, width, out);
}

}  // namespace lf

#include "core/text_out/field_format.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/basics/plain_build.hpp"
#include "core/basics/powers_of_ten.hpp"
#include "core/basics/table_index.hpp"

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
int scaled_digits_from_23_digits(double magnitude, int decimals, char* digits, int room) {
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

// Powers of five and ten up to the reach of the exact path.
constexpr int kExactDecimals = 27;  // 5^27 < 2^63, so the mantissa times it fits in 128 bits

constexpr std::array<std::uint64_t, kExactDecimals + 1> powers_of_five() {
  std::array<std::uint64_t, kExactDecimals + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}
constexpr auto kPowersOfFive = powers_of_five();

// Number of decimal digits of n, which is at least 1.
int decimal_length(std::uint64_t n) {
  // The bit length times log10(2) (1233 / 4096), low by at most one; at most 19.
  const auto guess = static_cast<int>((std::bit_width(n) * 1233) >> 12);
  return guess + (n >= kIntegerPowersOfTen[at(guess)]);
}

using Wide = unsigned __int128;

// Whether a part after the point of `from_half / 2^drop` away from one half is far enough from
// it that rounding to 23 significant digits cannot move it across: more than a whole unit of the
// 23rd digit of a scaled integer of `digits` digits. The comparison in doubles is off by a few
// parts in 10^16 at most, far less than the factor of two between that whole unit and the half
// unit the rounding can move.
bool clear_of_half(double from_half, int drop, int digits) {
  const double distance = from_half * kExactPowersOfTen[at(23 - digits)];
  const auto two_to_drop = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + drop) << 52);
  return distance > two_to_drop;
}

// The scaled value when fewer than 64 bits fall after the point, as they do for every value the
// converter writes: the same test in 64-bit words.
bool scaled_below_64_bits(Wide product, int drop, std::uint64_t& scaled) {
  const auto high = static_cast<std::uint64_t>(product >> 64);
  const auto low = static_cast<std::uint64_t>(product);
  if ((high >> drop) != 0) return false;
  const std::uint64_t whole = (high << (64 - drop)) | (low >> drop);
  if (whole == UINT64_MAX) return false;
  const std::uint64_t rest = low & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const std::uint64_t from_half = rest >= half ? rest - half : half - rest;
  if (!clear_of_half(static_cast<double>(static_cast<std::int64_t>(from_half)), drop,
                     decimal_length(whole + 1)))
    return false;
  scaled = whole + (rest >= half ? 1 : 0);
  return true;
}

// The scaled value from one multiplication in doubles, when it is below 2^40: the product is
// then within 2^-13 of the exact scaled value, and rounding to 23 significant digits moves that
// by less than 2^-30, so a part after the point more than 2^-12 away from one half rounds the
// same way as the exact value would. Returns false when it cannot tell.
bool quick_scaled(double magnitude, int decimals, std::uint64_t& scaled) {
  if (decimals > 22) return false;
  const double product = magnitude * kExactPowersOfTen[at(decimals)];
  if (!(product < 0x1p40)) return false;
  const auto whole = static_cast<std::uint64_t>(product);
  const double part = product - static_cast<double>(whole);
  if (!(std::fabs(part - 0.5) > 0x1p-12)) return false;
  scaled = whole + (part > 0.5 ? 1 : 0);
  return true;
}

// |value| times 10^decimals, rounded as the 23-digit form and then the half rule round it,
// worked out exactly from the binary value: the value is m * 2^q, so the scaled value is the
// integer m * 5^decimals shifted by q + decimals bits. Rounding to 23 significant digits moves
// the scaled value by at most half a unit of its 23rd digit; when the part after the point is
// farther than a whole such unit from one half, that move cannot change which way the half rule
// goes, and the result is the integer part plus one for a part of one half or more. Returns
// false when it cannot tell (too close to a half) or the value is out of its reach; the caller
// then takes the 23 digits.
bool exact_scaled(double magnitude, int decimals, std::uint64_t& scaled) {
  if (decimals > kExactDecimals) return false;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int q = (biased == 0 ? 1 : biased) - 1075;
  const Wide product = static_cast<Wide>(m) * kPowersOfFive[at(decimals)];
  const int shift = q + decimals;
  if (shift >= 0) {
    // A whole number of at most 20 digits: the 23 digits hold it exactly.
    if (shift >= 64 || (product >> (64 - shift)) != 0) return false;
    scaled = static_cast<std::uint64_t>(product << shift);
    return true;
  }
  const int drop = -shift;
  if (drop < 64) return scaled_below_64_bits(product, drop, scaled);
  if (drop >= 120) {  // below 2^-4: rounds to zero
    scaled = 0;
    return true;
  }
  const Wide integer = product >> drop;
  if ((integer >> 64) != 0) return false;
  const auto whole = static_cast<std::uint64_t>(integer);
  if (whole == UINT64_MAX) return false;
  const Wide rest = product & ((Wide{1} << drop) - 1);
  const Wide half = Wide{1} << (drop - 1);
  const Wide from_half = rest >= half ? rest - half : half - rest;
  if (!clear_of_half(static_cast<double>(from_half), drop, decimal_length(whole + 1))) return false;
  scaled = whole + (rest >= half ? 1 : 0);
  return true;
}

// The eight decimal digits of n < 10^8, leading zeros included, written at `to`: the digits of
// all eight places are worked out side by side in the lanes of one 64-bit word (two halves of
// four digits, four pairs, eight digits) and stored at once.
void put_eight_digits(char* to, std::uint32_t n) {
  const std::uint64_t halves = n / 10000 | static_cast<std::uint64_t>(n % 10000) << 32;
  // x * 10486 >> 20 is x / 100 for every x below 10^4, and x * 103 >> 10 is x / 10 below 100;
  // no lane's product reaches the next lane.
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007FULL;
  const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
  std::uint64_t digits = tens | ((pairs - tens * 10) << 8);
  digits += 0x3030303030303030ULL;  // '0' in every byte
  if constexpr (std::endian::native == std::endian::big) digits = __builtin_bswap64(digits);
  std::memcpy(to, &digits, sizeof digits);
}

// The four decimal digits of n < 10^4, leading zeros included, written at `to`, in the same way.
void put_four_digits(char* to, std::uint32_t n) {
  const std::uint32_t hundreds = (n * 10486) >> 20;
  const std::uint32_t pairs = hundreds | ((n - hundreds * 100) << 16);
  const std::uint32_t tens = ((pairs * 103) >> 10) & 0x000F000FU;
  std::uint32_t digits = tens | ((pairs - tens * 10) << 8);
  digits += 0x30303030U;  // '0' in every byte
  if constexpr (std::endian::native == std::endian::big) digits = __builtin_bswap32(digits);
  std::memcpy(to, &digits, sizeof digits);
}

// Writes the digits of n, exactly `count` of them (leading zeros when n is shorter; n has at
// most `count` digits), so that the last lands just before `end`, eight at a time; up to seven
// bytes before the first digit are written over.
[[gnu::always_inline]] inline void digits_before(char* end, std::uint64_t n, int count) {
  if (count <= 4) {  // distances and counts: one block of four
    put_four_digits(end - 4, static_cast<std::uint32_t>(n));
    return;
  }
  if (count <= 8) {  // most other fields: one block of eight, in 32 bits
    put_eight_digits(end - 8, static_cast<std::uint32_t>(n));
    return;
  }
  for (int left = count; left > 0; left -= 8) {
    end -= 8;
    put_eight_digits(end, static_cast<std::uint32_t>(n % 100000000));
    n /= 100000000;
  }
}

// The digits of a field's number as text: right-aligned at kDigitsEnd, zero bytes after them,
// so that a block of fixed size can be copied from any of them.
constexpr int kDigitsEnd = 40;
struct DigitText {
  DigitText() { std::memset(chars + kDigitsEnd, 0, sizeof chars - kDigitsEnd); }
  // The last `count` (at most 32) digits of n, leading zeros included.
  void set(std::uint64_t n, int count) { digits_before(chars + kDigitsEnd, n, count); }
  // Where the digit `count` places before the end is.
  const char* from_end(int count) const { return chars + kDigitsEnd - count; }
  char chars[80];
};

// A field of `width` columns with `length` characters of text at its end: the blanks in front
// of the text are written, and where the text starts is returned.
char* text_start(char* room, int width, int length) {
  std::memset(room, ' ', kMaxFieldWidth);
  return room + (width - length);
}

// A value whose scaled, rounded magnitude is known, with at most 31 digits after the point:
// sign, integer digits (a zero in front of the point when they are none and there is room),
// the point and the digits after it, each part copied as a block of fixed size.
void put_scaled(bool negative, std::uint64_t scaled, int width, int decimals, char* room) {
  const int digits = scaled == 0 ? 0 : decimal_length(scaled);
  const int integer_digits = digits > decimals ? digits - decimals : 0;
  const bool zero = integer_digits == 0 && negative + 1 + decimals < width;
  const int length = negative + integer_digits + zero + 1 + decimals;
  if (length > width) {
    asterisks(width, room);
    return;
  }
  DigitText text;
  text.set(scaled, integer_digits + decimals);
  char* p = text_start(room, width, length);
  *p = '-';
  p += negative;
  std::memcpy(p, text.from_end(integer_digits + decimals), 24);  // integer digits: at most 20
  p += integer_digits;
  *p = '0';
  p += zero;
  *p++ = '.';
  std::memcpy(p, text.from_end(decimals), 32);
}

// Sign, integer digits (a zero in front of the point when they are none and there is room),
// the point and exactly `decimals` digits, right-aligned; asterisks when that does not fit.
std::string_view lay_out_fixed(bool negative, const char* digits, int count, int width,
                               int decimals, char* out) {
  if (count < 0) return asterisks(width, out);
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

}  // namespace

namespace internal {

void put_integer_quickly(std::int32_t value, int width, char* room) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
               : static_cast<std::uint64_t>(value);
  const int digits = decimal_length(magnitude | (magnitude == 0));
  const int length = negative + digits;
  if (length > width) {
    asterisks(width, room);
    return;
  }
  DigitText text;
  text.set(magnitude, digits);
  char* p = text_start(room, width, length);
  *p = '-';
  p += negative;
  std::memcpy(p, text.from_end(digits), 16);  // at most 10 digits
}

void put_fixed_quickly(double value, int width, int decimals, char* room) {
  if (!std::isfinite(value)) {
    format_non_finite(value, width, room);
    return;
  }
  const double magnitude = std::fabs(value);
  std::uint64_t scaled = 0;
  if (decimals < 32 && (magnitude == 0.0 || quick_scaled(magnitude, decimals, scaled) ||
                        exact_scaled(magnitude, decimals, scaled))) {
    put_scaled(std::signbit(value), scaled, width, decimals, room);
    return;
  }
  format_fixed_from_23_digits(value, width, decimals, room);
}

}  // namespace internal

std::string_view format_integer_plainly(std::int32_t value, int width, char* out) {
  char text[16];
  const auto done = std::to_chars(text, text + sizeof text, value);
  return right_align(text, static_cast<int>(done.ptr - text), width, out);
}

void put_integer_in_room(std::int32_t value, int width, char* room) {
  if constexpr (kPlainBuild) {
    format_integer_plainly(value, width, room);
  } else {
    internal::put_integer_quickly(value, width, room);
  }
}

void put_fixed_in_room(double value, int width, int decimals, char* room) {
  if constexpr (kPlainBuild) {
    format_fixed_from_23_digits(value, width, decimals, room);
  } else {
    internal::put_fixed_quickly(value, width, decimals, room);
  }
}

std::string_view format_integer(std::int32_t value, int width, char* out) {
  char room[kFieldRoom];
  put_integer_in_room(value, width, room);
  std::memcpy(out, room, static_cast<std::size_t>(width));
  return {out, static_cast<std::size_t>(width)};
}

std::string_view format_fixed(double value, int width, int decimals, char* out) {
  char room[kFieldRoom];
  put_fixed_in_room(value, width, decimals, room);
  std::memcpy(out, room, static_cast<std::size_t>(width));
  return {out, static_cast<std::size_t>(width)};
}

std::string_view format_fixed_from_23_digits(double value, int width, int decimals, char* out) {
  if (!std::isfinite(value)) return format_non_finite(value, width, out);
  char digits[kMaxFieldWidth];
  const double magnitude = std::fabs(value);
  const int count = magnitude == 0.0 ? 0
                                     : scaled_digits_from_23_digits(magnitude, decimals, digits,
                                                                    kMaxFieldWidth - 2);
  return lay_out_fixed(std::signbit(value), digits, count, width, decimals, out);
}

}  // namespace lf

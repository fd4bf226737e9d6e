#pragma once
// The pieces the free-format shortcuts build on: plain decimals taken from the text, eight
// digits at a time where it has room, and unquoted words stored into fixed-length targets.
// Shared by the general shortcuts (free_format_quick.cpp) and the atom-site row's reading
// (row_values_quick.cpp), inline so that each loop keeps them in its own code.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/basics/ascii.hpp"
#include "core/basics/powers_of_ten.hpp"
#include "core/basics/value_characters.hpp"
#include "core/text_in/free_format.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf::internal {

inline constexpr std::size_t kLineLength = 80;

// The first `n` (at most 8) of the 8 bytes at `raw`, the rest blanks, stored at `out` as one
// word: the store of an 8-character text on a little-endian machine, with 8 bytes readable.
inline void store_eight_byte_text(const char* raw, std::size_t n, char* out) {
  std::uint64_t word;
  std::memcpy(&word, raw, 8);
  if (n < 8) {
    const std::uint64_t kept = (std::uint64_t{1} << (8 * n)) - 1;
    word = (word & kept) | (0x2020202020202020ull & ~kept);
  }
  std::memcpy(out, &word, 8);
}

// An unquoted value is its own text: copied whole, then padded. `readable` is how many bytes of
// the text can be read from the value's start on. Values and most targets are a few characters
// long, which a plain loop copies faster than a library call; the 8-character texts of a row are
// copied as one word, the bytes past the value turned into blanks.
inline void store_unquoted_text(std::string_view raw, std::size_t readable,
                                const ReadTarget& target) {
  const std::size_t n = raw.size() < target.length ? raw.size() : target.length;
  if constexpr (std::endian::native == std::endian::little) {
    if (target.length == 8 && readable >= 8) {
      store_eight_byte_text(raw.data(), n, target.text);
      return;
    }
  }
#if defined(__SSE2__)
  if (target.length == kLineLength && n > 16 && readable >= (n + 15) / 16 * 16) {
    // A line-long target: the sixteen-byte stretches that hold the word copied with the bytes
    // past it turned into blanks, the rest of the target blanks.
    const __m128i blanks = _mm_set1_epi8(' ');
    const __m128i kept = _mm_set1_epi8(static_cast<char>(n));
    __m128i columns = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    char* const out = target.text;
    std::size_t k = 0;
    for (; k < n; k += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw.data() + k));
      const __m128i keep = _mm_cmplt_epi8(columns, kept);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                       _mm_or_si128(_mm_and_si128(keep, bytes), _mm_andnot_si128(keep, blanks)));
      columns = _mm_add_epi8(columns, _mm_set1_epi8(16));
    }
    for (; k < kLineLength; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), blanks);
    return;
  }
  if (target.length == kLineLength && n <= 16 && readable >= 16) {
    // A line-long target given a short word, such as a line's first item: its sixteen bytes
    // copied with the bytes past the word turned into blanks, the rest of the target blanks.
    const __m128i blanks = _mm_set1_epi8(' ');
    const __m128i keep =
        _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                       _mm_set1_epi8(static_cast<char>(n)));
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw.data()));
    char* const out = target.text;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_and_si128(keep, bytes), _mm_andnot_si128(keep, blanks)));
    for (std::size_t k = 16; k < kLineLength; k += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), blanks);
    return;
  }
#endif
  if (target.length == kLineLength && n <= 16) {
    // A line-long target, such as the first item of a line, given a short word: blanked whole
    // at once (a fixed size the compiler writes out), then the word laid over it.
    std::memset(target.text, ' ', kLineLength);
    for (std::size_t i = 0; i < n; ++i) target.text[i] = raw[i];
    return;
  }
  if (target.length > 16) {
    if (n > 0) std::memcpy(target.text, raw.data(), n);
    if (n < target.length) std::memset(target.text + n, ' ', target.length - n);
    return;
  }
  std::size_t i = 0;
  for (; i < n; ++i) target.text[i] = raw[i];
  for (; i < target.length; ++i) target.text[i] = ' ';
}

// Takes the decimal digits at `p` into `whole` (which wraps once there are more than 19, when
// the caller no longer uses it) and moves `p` past them; returns how many there were.
inline std::size_t take_digits(const char*& p, const char* end, std::uint64_t& whole) {
  const char* const first = p;
  std::uint64_t w = whole;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    w = w * 10 + digit;
  }
  whole = w;
  return static_cast<std::size_t>(p - first);
}

// The first byte from `p` on that ends a value (or `end`): sixteen bytes at a time while the
// text has as many, the rest byte by byte.
inline const char* value_end(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto same = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(same(' '), same('\t')), _mm_or_si128(same(','), same(';'))),
        same('/'));
    if (const int found = _mm_movemask_epi8(ends); found != 0)
      return p + std::countr_zero(static_cast<unsigned>(found));
  }
#endif
  while (p != end && !ends_value(*p)) ++p;
  return p;
}

inline const char* skip_blanks(const char* p, const char* end) {
  while (p != end && class_of(*p) == kBlank) ++p;
  return p;
}

// The decimal digits at the front of the 8 bytes at `p`, taken all at once on a little-endian
// machine (the first byte lowest): they go into `whole` and `p` moves past them; returns how
// many there were. A byte is a digit when both it and it plus 6 have 3 as their high half; a
// carry out of a byte above 0xF9 can only disturb the bytes above that one, which is no digit.
inline std::size_t take_eight_digits(const char*& p, std::uint64_t& whole) {
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  std::uint64_t bytes;
  std::memcpy(&bytes, p, 8);
  const std::uint64_t not_digit =
      ((bytes & kHighHalves) ^ kZeros) | (((bytes + 0x0606060606060606ull) & kHighHalves) ^ kZeros);
  const auto count = static_cast<std::size_t>(not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8);
  if (count == 0) return 0;
  // The digits' values moved to the top bytes (zeros below them stand for leading zeros), then
  // combined: bytes into two-digit numbers, those into four-digit numbers, those into one.
  std::uint64_t v = (bytes - kZeros) << (8 * (8 - count));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  whole = whole * kIntegerPowersOfTen[count] + v;
  p += count;
  return count;
}

// The value of a word's first `length` bytes (1 to 8, the first byte lowest, on a little-endian
// machine) when they are decimal digits with at most one point among them and at least one
// digit, as a plain decimal without a sign reads them; false for anything else. The bytes past
// `length` may be anything: a borrow out of them only reaches the bytes above.
inline bool word_decimal(std::uint64_t bytes, unsigned length, double& value) {
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  const std::uint64_t not_digit =
      ((bytes & kHighHalves) ^ kZeros) | (((bytes + 0x0606060606060606ull) & kHighHalves) ^ kZeros);
  const std::uint64_t others = not_digit & (~std::uint64_t{0} >> (64 - 8 * length));
  unsigned digits = length;
  unsigned after_point = 0;
  std::uint64_t digits_only;
  if (others == 0) {
    digits_only = bytes - kZeros;  // digits never borrow, so the digits' bytes come out whole
  } else {
    // One byte may be the point, and no other byte may be anything but a digit. The point is
    // made a zero (it is two below '0') so that taking the zeros away borrows from no digit,
    // then the bytes above it are moved down over it.
    const unsigned point_bits = static_cast<unsigned>(std::countr_zero(others)) & ~7u;
    if ((others >> point_bits >> 8) != 0 || ((bytes >> point_bits) & 0xFF) != '.') return false;
    digits = length - 1;
    after_point = length - point_bits / 8 - 1;
    const std::uint64_t zeroed = (bytes + (std::uint64_t{2} << point_bits)) - kZeros;
    const std::uint64_t below = (std::uint64_t{1} << point_bits) - 1;
    digits_only = (zeroed & below) | ((zeroed >> 8) & ~below);
  }
  if (digits == 0) return false;
  // The digits' values moved to the top bytes (zeros below them stand for leading zeros), then
  // combined: bytes into two-digit numbers, those into four-digit numbers, those into one.
  std::uint64_t v = digits_only << (8 * (8 - digits));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  value = exact_decimal(v, -static_cast<int>(after_point));
  return true;
}

// The same with an optional sign in front, as a plain decimal reads it (a minus sign makes even
// a zero negative); `length` from 1 to 8.
inline bool signed_word_decimal(std::uint64_t bytes, unsigned length, double& value) {
  const auto first = static_cast<char>(bytes & 0xFF);
  const bool negative = first == '-';
  if (negative || first == '+') {
    if (length == 1) return false;
    bytes >>= 8;
    --length;
  }
  double magnitude;
  if (!word_decimal(bytes, length, magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// The digits after a point, eight at a time where the text has room, as most lines do.
inline std::size_t take_fraction_digits(const char*& p, const char* end, std::uint64_t& whole) {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - p >= 8) {
      const std::size_t count = take_eight_digits(p, whole);
      if (count < 8) return count;
      return count + take_digits(p, end, whole);
    }
  }
  return take_digits(p, end, whole);
}

// A value written as a plain decimal (an optional sign, then at most 15 digits with at most one
// point, up to a separator or the end): its value, with `p` moved past it. The digits make a
// whole number below 2^53 and the digits after the point an exact power of ten, so one rounded
// division gives the nearest real, as the general conversion does. False, with `p` where it
// was, for any other value (a repeat prefix, an exponent, a word, more digits), which the
// general reading takes.
inline bool plain_real(const char*& p, const char* end, double& value) {
  const char* q = p;
  bool negative = false;
  if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  std::uint64_t whole = 0;
  std::size_t digits = take_digits(q, end, whole);
  std::size_t after_point = 0;
  if (q != end && *q == '.') {
    ++q;
    after_point = take_fraction_digits(q, end, whole);
    digits += after_point;
  }
  if (q != end && !ends_value(*q)) return false;
  if (digits == 0 || digits > kExactDecimalDigits) return false;
  const double magnitude = exact_decimal(whole, -static_cast<int>(after_point));
  value = negative ? -magnitude : magnitude;
  p = q;
  return true;
}

// A value given to a text target that is neither quoted nor begins with a repeat prefix: its
// characters up to the next separator, stored as a text, with `p` moved past it. False, with
// `p` where it was, for a value that may be either, which the general reading takes.
inline bool plain_text(const char*& p, const char* end, const ReadTarget& target) {
  const char* const start = p;
  if (*start == '\'' || *start == '"') return false;
  const char* q = start;
  while (q != end && is_digit(*q)) ++q;
  if (q != start && q != end && *q == '*') return false;
  q = value_end(q, end);
  store_unquoted_text({start, static_cast<std::size_t>(q - start)},
                      static_cast<std::size_t>(end - start), target);
  p = q;
  return true;
}

}  // namespace lf::internal

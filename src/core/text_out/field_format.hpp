#pragma once
// Fixed-width numeric fields: integers (iw), fixed-point reals (fw.d) and logicals (lw).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lf {

// Room for the widest field any layout uses, with a margin.
inline constexpr int kMaxFieldWidth = 64;

// Each writes exactly `width` characters (at most kMaxFieldWidth) into `out`, nothing beyond
// them, and returns a view of them. A value that does not fit gives `width` asterisks.
std::string_view format_integer(std::int32_t value, int width, char* out);
std::string_view format_fixed(double value, int width, int decimals, char* out);
// Inline, so that a field whose width is known when compiling writes its blanks as one store.
inline std::string_view format_logical(bool value, int width, char* out) {
  std::memset(out, ' ', static_cast<std::size_t>(width - 1));
  out[width - 1] = value ? 'T' : 'F';
  return {out, static_cast<std::size_t>(width)};
}

// The same fields written at the start of room for kFieldRoom bytes, which they may all write
// over: a field's parts are copied as blocks of fixed size, longer than most of them. These are
// the doors of the field rendering: the fast ways below, or in a plain build
// (core/basics/plain_build.hpp) the plain references.
inline constexpr int kFieldRoom = 2 * kMaxFieldWidth;
void put_integer_in_room(std::int32_t value, int width, char* room);
void put_fixed_in_room(double value, int width, int decimals, char* room);

// The plain references, each writing exactly `width` characters. The fixed-point field worked
// out from the 23 significant digits of the value every time is the definition of the field.
std::string_view format_fixed_from_23_digits(double value, int width, int decimals, char* out);
std::string_view format_integer_plainly(std::int32_t value, int width, char* out);

namespace internal {

// The fast ways, into room for kFieldRoom bytes: an integer's digits laid out eight at a time
// in the lanes of one word; a fixed-point field's digits taken straight from the binary value
// as a 128-bit integer (m * 2^q times 10^d), the 23 digits taken only where rounding to them
// could move the value across a half.
void put_integer_quickly(std::int32_t value, int width, char* room);
void put_fixed_quickly(double value, int width, int decimals, char* room);

}  // namespace internal

}  // namespace lf

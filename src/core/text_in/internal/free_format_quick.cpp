#include "core/text_in/internal/free_format_quick.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text_in/internal/plain_values.hpp"

namespace lf::internal {
namespace {

// An 8-byte item that is one plain decimal without a sign, from its first byte up to a blank
// (or its end): its value, taken from the item's bytes as one word on a little-endian machine.
// False for any other item, which the general reading takes. A byte is a digit by the test of
// take_eight_digits; the blank test finds the first blank exactly (a borrow only disturbs the
// bytes above it).
bool eight_byte_decimal(const char* item, double& value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  std::uint64_t bytes;
  std::memcpy(&bytes, item, 8);
  const auto first_zero_byte = [](std::uint64_t x) {
    const std::uint64_t found = (x - kOnes) & ~x & kHighBits;
    return found == 0 ? 8u : static_cast<unsigned>(std::countr_zero(found)) / 8;
  };
  const unsigned length = first_zero_byte(bytes ^ (' ' * kOnes));
  if (length == 0) return false;
  const std::uint64_t not_digit =
      ((bytes & kHighHalves) ^ kZeros) | (((bytes + 0x0606060606060606ull) & kHighHalves) ^ kZeros);
  const std::uint64_t in_value =
      length == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
  const std::uint64_t others = not_digit & in_value;
  unsigned digits = length;
  unsigned after_point = 0;
  std::uint64_t digits_only;
  if (others == 0) {
    digits_only = bytes - kZeros;  // a borrow out of a blank only reaches the bytes above it
  } else {
    // One byte may be the point, and no other byte may be anything but a digit. The point
    // becomes a zero first, so that taking the zeros away borrows from no digit, then goes.
    const auto at = static_cast<unsigned>(std::countr_zero(others)) / 8;
    const std::uint64_t byte_at = std::uint64_t{0xFF} << (8 * at);
    if ((others & ~byte_at) != 0 || item[at] != '.') return false;
    digits = length - 1;
    after_point = length - at - 1;
    const std::uint64_t zeroed = ((bytes & ~byte_at) | (kZeros & byte_at)) - kZeros;
    const std::uint64_t below = (std::uint64_t{1} << (8 * at)) - 1;
    const std::uint64_t above = at == 7 ? 0 : (zeroed >> (8 * (at + 1))) << (8 * at);
    digits_only = (zeroed & below) | above;
  }
  if (digits == 0) return false;
  std::uint64_t v = digits_only << (8 * (8 - digits));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  value = exact_decimal(v, -static_cast<int>(after_point));
  return true;
}

}  // namespace

ReadResult read_item_real_quickly(const FixedText<8>& item, double& value) {
  if (eight_byte_decimal(item.data(), value)) return {};
  const ReadTarget target = value;
  return free_format_read_quickly(item.view(), {&target, 1});
}

// Values are taken by the plain shortcuts while they can be; at the first value they cannot
// take (no repeat is pending then), the general reading goes on from that value.
ReadResult free_format_read_quickly(std::string_view text, std::span<const ReadTarget> targets) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // The blanks in front of each value are skipped where the text before it ends: here, after
  // a separator, and after the value before it.
  const char* p = skip_blanks(begin, end);
  for (std::size_t index = 0; index < targets.size(); ++index) {
    if (p == end) return {kReadEnd, ReadFailure::kEndOfText, static_cast<int>(index) + 1};
    const CharacterClass first = class_of(*p);
    if (first == kSlash) return {};
    if (first == kNullSeparator) {
      p = skip_blanks(p + 1, end);
      continue;
    }
    const ReadTarget& target = targets[index];
    if (!(target.kind == ReadTarget::Kind::kReal ? plain_real(p, end, *target.real)
                                                 : plain_text(p, end, target)))
      return free_format_read_from(text, static_cast<std::size_t>(p - begin), targets, index);
    // What follows the last value (a slash, or the blanks that pad a line) cannot change the
    // outcome, so it is not looked at. Otherwise: blanks, then a slash ends the read, or one
    // comma or semicolon is taken (the blanks after it go with the next value).
    if (index + 1 == targets.size()) return {};
    p = skip_blanks(p, end);
    if (p == end) continue;
    const CharacterClass after = class_of(*p);
    if (after == kSlash) return {};
    if (after == kNullSeparator) p = skip_blanks(p + 1, end);
  }
  return {};
}

}  // namespace lf::internal

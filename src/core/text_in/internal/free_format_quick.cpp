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
  std::uint64_t bytes;
  std::memcpy(&bytes, item, 8);
  const auto first_zero_byte = [](std::uint64_t x) {
    const std::uint64_t found = (x - kOnes) & ~x & kHighBits;
    return found == 0 ? 8u : static_cast<unsigned>(std::countr_zero(found)) / 8;
  };
  const unsigned length = first_zero_byte(bytes ^ (' ' * kOnes));
  if (length == 0) return false;
  return word_decimal(bytes, length, value);
}

}  // namespace

ReadResult read_item_real_quickly(const FixedText<8>& item, double& value) {
  if (eight_byte_decimal(item.data(), value)) return {};
  const ReadTarget target = value;
  return free_format_read_quickly(item.view(), {&target, 1});
}

ReadResult read_first_value_quickly(std::string_view text, const ReadTarget& target) {
  const char* const end = text.data() + text.size();
  const char* p = skip_blanks(text.data(), end);
  // A value that starts here and is taken whole is the read's only value: what follows it
  // cannot change the outcome.
  if (p != end && class_of(*p) == kOther &&
      (target.kind == ReadTarget::Kind::kReal ? plain_real(p, end, *target.real)
                                              : plain_text(p, end, target)))
    return {};
  return free_format_read_quickly(text, {&target, 1});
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

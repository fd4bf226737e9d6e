/*
 * Parses a shard given as "K/N", split at the first slash. Both sides must be numbers from end to
 * end, so "1/2/3" fails on "2/3".
 */
#include "pipeline/shard.hpp"

#include <charconv>

namespace lf::batch {
namespace {

std::optional<std::size_t> whole_number(std::string_view text) {
  std::size_t value = 0;
  // from_chars skips no spaces, takes no sign for an unsigned type and reports overflow as an
  // error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

}  // namespace

std::optional<Shard> parse_shard(std::string_view text) {
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return {};
  std::optional<std::size_t> index = whole_number(text.substr(0, slash));
  std::optional<std::size_t> count = whole_number(text.substr(slash + 1));
  // "0/1" is the whole list, while "3/3" is refused because K counts from 0.
  if (!index || !count || *count == 0 || *index >= *count) return {};
  return Shard{*index, *count};
}

}  // namespace lf::batch

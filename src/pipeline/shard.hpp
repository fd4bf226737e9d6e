#pragma once
// Splitting a sorted list of inputs among N machines or array tasks: shard K of N takes the
// inputs whose position in the list is K modulo N, so the shards never overlap and together
// hold the whole list.
#include <cstddef>
#include <optional>
#include <string_view>

namespace lf::batch {

struct Shard {
  std::size_t index = 0;  // K, from 0
  std::size_t count = 1;  // N

  bool holds(std::size_t position) const { return position % count == index; }
};

// "K/N" with 0 <= K < N; nothing for any other text.
std::optional<Shard> parse_shard(std::string_view text);

}  // namespace lf::batch

#pragma once
// The element table: 108 two-character symbols, entry k for atomic number k.
#include <array>
#include <cstdint>

#include "records/writer.hpp"
#include "run/conversion_state.hpp"

namespace lf {

inline constexpr int kElementCount = 108;

extern const std::array<Symbol, kElementCount> nuc;

// Converts between `symbol` and `nuchar`. A nuchar of -108..-1 sets the symbol of that atomic
// number. Zero or more normalises the symbol's letter case and sets nuchar to its atomic number,
// or -1. Below -108, a range warning is written to `out` first, then the symbol is looked up.
void nugrep(Symbol& symbol, std::int32_t& nuchar, BufferedWriter& out);

}  // namespace lf

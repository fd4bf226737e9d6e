#pragma once
// The element table: 108 two-character symbols, entry k for atomic number k.
#include <array>
#include <cstdint>

#include "run/conversion_state.hpp"

namespace lf {

inline constexpr int kElementCount = 108;

extern const std::array<Symbol, kElementCount> nuc;

// Normalises the symbol's letter case in the table's form (first letter upper case, second lower
// case) and returns its atomic number, or -1 when the table does not hold it.
std::int32_t nugrep(Symbol& symbol);

}  // namespace lf

#pragma once
// The element table: 108 two-character symbols, entry k for atomic number k.
#include <array>

#include "core/run/run_record.hpp"

namespace lf {

inline constexpr int kElementCount = 108;

extern const std::array<Symbol, kElementCount> nuc;

// Normalises the symbol's letter case in the table's form (first letter upper case, second lower
// case). Whether the table holds the symbol decides nothing in a run, so it is not looked up.
void nugrep(Symbol& symbol);

}  // namespace lf

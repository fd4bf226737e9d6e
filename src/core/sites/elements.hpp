#pragma once
// The element table: 108 two-character symbols, entry k for atomic number k.
#include <array>
#include <string_view>

#include "core/run/run_record.hpp"

namespace lf {

inline constexpr int kElementCount = 108;

extern const std::array<Symbol, kElementCount> nuc;

// Normalises the symbol's letter case in the table's form (first letter upper case, second lower
// case). Whether the table holds the symbol decides nothing in a run, so it is not looked up.
void nugrep(Symbol& symbol);

// The element a label names: its first two characters, a second that is a digit or "(" left
// out ("O1" and "O(1)" name O), in the table's letter case ("OW1" names Ow, "fe2" Fe).
void settle_label_symbol(Symbol& symbol);

// The same for a label given as text (blank-padded when shorter than two characters).
Symbol label_symbol(std::string_view label);

}  // namespace lf

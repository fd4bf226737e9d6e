/*
 * Builds the element table during compilation from blank-padded literals, and brings symbols cut
 * from labels into the same two-character form. A label given as text is cut to two characters,
 * loses a digit or "(" in second place, and then has its letter case settled. The symbol functions
 * change only the symbol they work on and never consult the table.
 */
#include "core/sites/elements.hpp"

#include "core/basics/ascii.hpp"
#include "core/basics/table_index.hpp"

namespace lf {
namespace {

constexpr const char* kSymbols[kElementCount] = {
    "H ", "He", "Li", "Be", "B ", "C ", "N ", "O ", "F ", "Ne", "Na", "Mg", "Al", "Si", "P ", "S ",
    "Cl", "Ar", "K ", "Ca", "Sc", "Ti", "V ", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge",
    "As", "Se", "Br", "Kr", "Rb", "Sr", "Y ", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd",
    "In", "Sn", "Sb", "Te", "I ", "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd",
    "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W ", "Re", "Os", "Ir", "Pt", "Au", "Hg",
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U ", "Np", "Pu", "Am", "Cm",
    "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Qa", "Qb", "Qc", "Qd", "Q "};

// Index 0 holds H, so an element sits one below its atomic number: carbon, number 6, is at index
// 5.
constexpr std::array<Symbol, kElementCount> make_table() {
  std::array<Symbol, kElementCount> table;
  for (int i = 0; i < kElementCount; ++i) table[at(i)].assign(kSymbols[i]);
  return table;
}

}  // namespace

// Worked out when the program is compiled: a table built at start-up cost every run
// thousands of instructions.
constinit const std::array<Symbol, kElementCount> nuc = make_table();

void nugrep(Symbol& symbol) {
  symbol.chars[0] = to_upper(symbol.chars[0]);
  symbol.chars[1] = to_lower(symbol.chars[1]);
}

// Only the second character is tested, so "C(" becomes "C " while a digit in first place stays.
void settle_label_symbol(Symbol& symbol) {
  const char second = symbol.chars[1];
  if ((second >= '0' && second <= '9') || second == '(') symbol.chars[1] = ' ';
  nugrep(symbol);
}

Symbol label_symbol(std::string_view label) {
  Symbol symbol(label.substr(0, 2));
  settle_label_symbol(symbol);
  return symbol;
}

}  // namespace lf

#include "sites/elements.hpp"

#include "records/ascii.hpp"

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

std::array<Symbol, kElementCount> make_table() {
  std::array<Symbol, kElementCount> table;
  for (int i = 0; i < kElementCount; ++i) table[static_cast<std::size_t>(i)].assign(kSymbols[i]);
  return table;
}

// Every symbol of the table is an upper-case letter followed by a blank or a lower-case letter,
// so the number of a symbol is found at [first letter][second character] of a small grid: column
// 0 for the blank, 1 to 26 for a to z. Entries the table does not hold are -1.
constexpr int kSecondCharacters = 27;

constexpr int second_character_column(char c) {
  return c == ' ' ? 0 : c - 'a' + 1;
}

using NumberGrid = std::array<std::array<std::int8_t, kSecondCharacters>, 26>;

constexpr NumberGrid make_number_grid() {
  NumberGrid grid{};
  for (auto& row : grid) row.fill(-1);
  // Filled from the end, so that the first entry of a symbol would win if one were held twice.
  for (int k = kElementCount; k >= 1; --k) {
    const char* symbol = kSymbols[k - 1];
    grid[static_cast<std::size_t>(symbol[0] - 'A')]
        [static_cast<std::size_t>(second_character_column(symbol[1]))] =
            static_cast<std::int8_t>(k);
  }
  return grid;
}

constexpr NumberGrid kNumberGrid = make_number_grid();

}  // namespace

// Filled during static initialisation, so no static initialiser in another source file may rely on
// it. Indices start at 0: "Fe", atomic number 26, is nuc[25].
const std::array<Symbol, kElementCount> nuc = make_table();

std::int32_t nugrep(Symbol& symbol) {
  const char first = to_upper(symbol.chars[0]);
  const char second = to_lower(symbol.chars[1]);
  symbol.chars[0] = first;
  symbol.chars[1] = second;
  if (first < 'A' || first > 'Z') return -1;
  if (second != ' ' && (second < 'a' || second > 'z')) return -1;
  return kNumberGrid[static_cast<std::size_t>(first - 'A')]
                    [static_cast<std::size_t>(second_character_column(second))];
}

}  // namespace lf

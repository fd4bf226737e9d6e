#include "sites/elements.hpp"

#include "records/ascii.hpp"
#include "records/layout.hpp"

namespace lf {
namespace {

std::array<Symbol, kElementCount> make_table() {
  static const char* const symbols[kElementCount] = {
      "H ", "He", "Li", "Be", "B ", "C ", "N ", "O ", "F ", "Ne", "Na", "Mg", "Al", "Si",
      "P ", "S ", "Cl", "Ar", "K ", "Ca", "Sc", "Ti", "V ", "Cr", "Mn", "Fe", "Co", "Ni",
      "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y ", "Zr", "Nb", "Mo",
      "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I ", "Xe", "Cs", "Ba",
      "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb",
      "Lu", "Hf", "Ta", "W ", "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po",
      "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U ", "Np", "Pu", "Am", "Cm", "Bk", "Cf",
      "Es", "Fm", "Md", "No", "Lr", "Qa", "Qb", "Qc", "Qd", "Q "};
  std::array<Symbol, kElementCount> table;
  for (int i = 0; i < kElementCount; ++i) table[static_cast<std::size_t>(i)].assign(symbols[i]);
  return table;
}

constexpr auto kRangeWarning = layout<"(a,2i9)">;

}  // namespace

const std::array<Symbol, kElementCount> nuc = make_table();

void nugrep(Symbol& symbol, std::int32_t& nuchar, BufferedWriter& out) {
  if (nuchar < 0 && nuchar >= -kElementCount) {
    symbol = nuc[static_cast<std::size_t>(-nuchar - 1)];
    return;
  }
  if (nuchar < -kElementCount)
    render(out, kRangeWarning, "Warning: nugrep nuchar out of range", nuchar, kElementCount);
  symbol.chars[0] = to_upper(symbol.chars[0]);
  symbol.chars[1] = to_lower(symbol.chars[1]);
  nuchar = -1;
  for (int k = 0; k < kElementCount; ++k) {
    if (nuc[static_cast<std::size_t>(k)] == symbol) {
      nuchar = k + 1;
      return;
    }
  }
}

}  // namespace lf

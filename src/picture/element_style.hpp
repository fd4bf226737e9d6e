#pragma once
// How each element is drawn: its colour (Jmol's) and its sphere's radius (from its covalent
// radius). One table for every drawing: the SVG written here and the report page's script,
// into which the table is written.
#include <string_view>

namespace lf::picture {

// The entry of a symbol such as "Si", "O " or "O": blanks around it do not count, the case
// does. A symbol that names no element ("O-", "T") has entry 0, drawn in its own colour.
int element_style(std::string_view symbol);

// The number of entries; entries run from 0 to element_style_count() - 1.
int element_style_count();

// The symbol of an entry ("?" for entry 0).
std::string_view style_symbol(int entry);
// "#rrggbb".
std::string_view style_colour(int entry);
// The radius of the entry's sphere in a drawing, bohr: a fraction of the covalent radius, so
// that bonded neighbours stand apart and the atoms behind them show.
double sphere_radius_bohr(int entry);

}  // namespace lf::picture

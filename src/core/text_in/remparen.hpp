#pragma once
// Blanks parenthesised uncertainties, such as the (2) of 5.43(2), within a column range.
#include "core/text_in/line_reader.hpp"

namespace lf {

// Every stretch from a "(" up to and including the next ")" within columns first..last
// (1-based, inclusive) becomes blanks; an unclosed "(" blanks the rest of the range.
// Parentheses do not nest. Columns outside the range are never changed.
// The door of the blanking: the first "(" is looked for sixteen bytes at a time, except in a
// plain build (core/basics/plain_build.hpp).
void remparen(LineBuffer& line, int first, int last);

// The same column by column: the reference the search is compared with.
void remparen_plainly(LineBuffer& line, int first, int last);

}  // namespace lf

#pragma once
// Blanks parenthesised uncertainties, such as the (2) of 5.43(2), within a column range.
#include "core/basics/plain_build.hpp"
#include "core/text_in/internal/opening_search.hpp"
#include "core/text_in/line_reader.hpp"

namespace lf {

// The blanking column by column: the reference the search is compared with.
void remparen_plainly(LineBuffer& line, int first, int last);

// Every stretch from a "(" up to and including the next ")" within columns first..last
// (1-based, inclusive) becomes blanks; an unclosed "(" blanks the rest of the range.
// Parentheses do not nest. Columns outside the range are never changed.
// The door of the blanking: the first "(" is looked for sixteen bytes at a time, except in a
// plain build (core/basics/plain_build.hpp).
inline void remparen(LineBuffer& line, int first, int last) {
  if constexpr (kPlainBuild) return remparen_plainly(line, first, last);
  if (first > last || !internal::may_hold_opening(line, first, last)) return;
  internal::blank_from_first_opening(line, first, last);
}

}  // namespace lf

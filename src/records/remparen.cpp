/*
 * Blanks each '(' through the next ')' within first..last, in place; an unclosed one blanks
 * through last.
 */
#include "records/remparen.hpp"

namespace lf {

void remparen(LineBuffer& line, int first, int last) {
  bool open = false;
  for (int c = first; c <= last; ++c) {
    char& ch = line.column(c);
    if (ch == '(') open = true;
    if (!open) continue;
    if (ch == ')') open = false;
    ch = ' ';
  }
}

}  // namespace lf

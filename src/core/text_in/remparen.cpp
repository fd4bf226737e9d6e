#include "core/text_in/remparen.hpp"

#include <cstring>

namespace lf {
namespace {

// Blanks the stretches of columns from..last, `from` being a "(" or a column before the first.
void blank_stretches(LineBuffer& line, int from, int last) {
  bool open = false;
  for (int c = from; c <= last; ++c) {
    char& ch = line.column(c);
    if (ch == '(') open = true;
    if (!open) continue;
    if (ch == ')') open = false;
    ch = ' ';
  }
}

}  // namespace

// Apart, so that the search before it, which nearly every line ends with, needs none of its
// set-up.
void internal::blank_from_first_opening(LineBuffer& line, int first, int last) {
  const char* const range = line.data() + (first - 1);
  const void* opening = std::memchr(range, '(', static_cast<std::size_t>(last - first + 1));
  if (opening == nullptr) return;
  blank_stretches(line, first + static_cast<int>(static_cast<const char*>(opening) - range), last);
}

void remparen_plainly(LineBuffer& line, int first, int last) {
  blank_stretches(line, first, last);
}

}  // namespace lf

#include "core/text_in/remparen.hpp"

#include <cstring>

namespace lf {

void remparen(LineBuffer& line, int first, int last) {
  if (first > last) return;
  // Nothing changes before the first "(" of the range, and most lines have none.
  const char* range = line.data() + (first - 1);
  const void* opening = std::memchr(range, '(', static_cast<std::size_t>(last - first + 1));
  if (opening == nullptr) return;
  bool open = false;
  for (int c = first + static_cast<int>(static_cast<const char*>(opening) - range); c <= last;
       ++c) {
    char& ch = line.column(c);
    if (ch == '(') open = true;
    if (!open) continue;
    if (ch == ')') open = false;
    ch = ' ';
  }
}

}  // namespace lf

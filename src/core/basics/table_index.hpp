#pragma once
// The one way the library subscripts its tables: table[at(i)]. Tables are counted with signed
// integers, as their counts are (and indexed from 1 where the record's tables are, so a table
// entry n is table[at(n - 1)]); a subscript needs a size_t.
#include <cstddef>

namespace lf {

constexpr std::size_t at(int i) {
  return static_cast<std::size_t>(i);
}

}  // namespace lf

#pragma once
// Tables are counted with signed integers, as their counts are; a subscript needs a size_t.
#include <cstddef>

namespace lf {

constexpr std::size_t at(int i) {
  return static_cast<std::size_t>(i);
}

}  // namespace lf

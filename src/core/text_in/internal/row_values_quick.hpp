#pragma once
// The shortcut of the atom-site row's reading: a row of plain words and plain decimals split
// once and its values stored straight into their targets, anything else read by the general
// free-format shortcuts (core/text_in/internal/free_format_quick.hpp) in one read.
#include <string_view>

#include "core/text_in/row_values.hpp"

namespace lf::internal {

RowRead read_row_values_quickly(std::string_view text, int leading, RowValues& values);

}  // namespace lf::internal

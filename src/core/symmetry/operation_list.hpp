#pragma once
#include "core/run/conversion.hpp"

namespace lf {

enum class ListEnd {
  kEndingLine,   // a line beginning with "_" or "loop", or a blank line
  kFirstAtomRow  // a line that is no operation, handed to the atom rows as their first row
};

// Reads the operation lines after the opener, parsing and storing each one.
ListEnd read_operation_list(Conversion& run);

}  // namespace lf

#pragma once
// The free-format read of one atom-site row: `leading` text items (1 to 4) in front of the x
// coordinate, then x, y and z, then the two items after z. The targets are the same for every
// row of a list, so the row is read as one shape instead of target by target.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/basics/fixed_text.hpp"
#include "core/text_in/free_format.hpp"

namespace lf {

// The values one row is read into. They live as long as the list: a value a row leaves empty
// (a null value, or a slash that ends the read) keeps what the row before gave it.
struct RowValues {
  std::array<FixedText<8>, 4> leading;
  std::array<double, 3> xyz{};
  FixedText<8> column_after_z;
  FixedText<8> occupancy_text;
};

struct RowRead {
  std::int32_t status = 0;      // of the read through z
  bool with_occupancy = false;  // the two items after z were read too
  // Whether `occupancy` already holds occupancy_text read as a real (it read without fault);
  // when false the caller reads it from the item.
  bool occupancy_known = false;
  double occupancy = 0.0;
};

// The row's values as the targets of a general free-format read, in the order of the row, and
// how many of them run through z.
struct RowTargetList {
  std::array<ReadTarget, 9> targets;
  std::size_t count = 0;
  std::size_t through_z = 0;
};
RowTargetList list_row_targets(int leading, RowValues& values);

// Reads the row through the two items after z; when that fails, through z alone, the two items
// after z left blank. The door of the row's reading: the shortcut of
// core/text_in/internal/row_values_quick.cpp, or in a plain build the plain reading below.
RowRead read_row_values(std::string_view text, int leading, RowValues& values);

// The same as two general reads, one with the items after z and one without: the reference the
// shortcut is compared with.
RowRead read_row_values_plainly(std::string_view text, int leading, RowValues& values);

}  // namespace lf

#pragma once
// On every input the fuzzer also compares each fast path of the library with its plain
// reference (core/basics/plain_build.hpp), on values taken from the input and from the run record
// its conversion left: any difference aborts.
#include <string_view>

#include "core/run/run_record.hpp"

namespace fuzz {

// The line reader's shortcut for short records, the quick reading of operation lines, the search
// for a line's last non-blank byte, the free-format shortcuts, the short-decimal conversion, the
// integer and fixed-point fields and the compiled layout plans, on every line and value of the
// input.
void check_reading_and_writing(std::string_view input);

// The cell filling's door, the bucketed duplicate test and the fast neighbour searches (with the
// vectorised sweep), on the cell atoms a complete conversion left in `record`.
void check_cell_searches(const lf::RunRecord& record);

}  // namespace fuzz

#pragma once
#include "core/run/conversion.hpp"

namespace lf {

// Reads from the first line up to and including the line that opens the symmetry-operation
// list, writing title lines as they come and picking up the cell lengths and angles. Ends the
// run when the file ends first.
void scan_header(Conversion& run);

// Whether the first item of `line` can be one of the operation-list tags, told from its first
// bytes: it cannot when it starts with anything but an underscore, a quotation mark or a digit
// (a repeat), or starts with an underscore and is neither tag. A line whose first item is null
// or missing leaves the word as it was, which was no tag either.
bool may_name_operation_list(const LineBuffer& line);

// One cell-parameter line: blanks its parenthesised uncertainty (columns first..50), writes the
// check line when a tag is given, then reads the real from column `first` on; a failed read
// ends the run.
void read_cell_line(Conversion& run, int first, const char* check_tag, double& value);

}  // namespace lf

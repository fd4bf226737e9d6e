#pragma once
#include "core/run/conversion.hpp"

namespace lf {

// Reads from the first line up to and including the line that opens the symmetry-operation
// list, writing title lines as they come and picking up the cell lengths and angles. Ends the
// run when the file ends first.
void scan_header(Conversion& run);

// One cell-parameter line: blanks its parenthesised uncertainty (columns first..50), writes the
// check line when a tag is given, then reads the real from column `first` on; a failed read
// ends the run.
void read_cell_line(Conversion& run, int first, const char* check_tag, double& value);

}  // namespace lf

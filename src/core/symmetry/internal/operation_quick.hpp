#pragma once
// The operation lines that real files hold, read without walking their columns one by one.
//
// The expression parser (core/symmetry/expression_parser.cpp) examines every column of a line,
// twice for a line without apostrophes, and writes trace and warning lines as it goes. Almost
// every operation line is short, has its text in the first 64 columns and gives no warning;
// for those the blanks, apostrophes and commas of the columns are found sixteen at a time. Three
// rows whose texts are in the row table (row_table.hpp) are taken from it whole; otherwise only
// the columns that are not blanks are examined, by the same rules. Anything else (a trace, a
// warning, a fourth row, text beyond column 64) is left to the parser, which stays the
// reference.
#include "core/symmetry/internal/expression_reading.hpp"
#include "core/text_in/line_reader.hpp"

namespace lf::internal {

// Reads `line` as the parser would when it writes no line; false when the line is not of the
// forms above, and `parsed` is then of no meaning.
bool parse_operation_quickly(const LineBuffer& line, ParsedOperation& parsed);

}  // namespace lf::internal

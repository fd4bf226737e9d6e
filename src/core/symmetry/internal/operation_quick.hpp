#pragma once
// The operation lines that real files hold, read without walking their columns one by one.
//
// The expression parser (core/symmetry/expression_parser.cpp) examines every column of a line,
// twice for a line without apostrophes, and writes trace and warning lines as it goes. Almost
// every operation line is short, has its text in the first 64 columns and gives no warning;
// for those the blanks and apostrophes of the columns are found sixteen at a time, and only the
// columns that are neither are examined, by the same rules. Anything else (a trace, a warning,
// a fourth row, text beyond column 64) is left to the parser, which stays the reference.
#include <cstdint>

#include "core/text_in/line_reader.hpp"

namespace lf::internal {

// What the parser leaves in the run record for one line.
struct ParsedOperation {
  std::int32_t coefficients[3][3] = {};  // [row][letter]
  std::int32_t trans_twelfths[3] = {};
  bool op_num = false;
  bool quoted = false;           // an opening apostrophe was found: the line counts as quoted
  std::int32_t last_letter = 0;  // 1, 2 or 3 for the last x, y or z read; 0 when none was
};

// Reads `line` as the parser would when it writes no line; false when the line is not of the
// forms above, and `parsed` is then of no meaning.
bool parse_operation_quickly(const LineBuffer& line, ParsedOperation& parsed);

}  // namespace lf::internal

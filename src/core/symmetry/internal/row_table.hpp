#pragma once
// The rows that operation lines are made of ("x", "-y", "1/2+z", "-x+1/4", "x-y", "-x+y+2/3",
// ...), each with what it does when it stands between commas with no blank inside: a row's
// effect does not depend on the rows before it, since a comma starts the sign and the fraction
// afresh. Worked out when compiling by the parser's rules (expression_reading.hpp).
#include <cstdint>

#include "core/symmetry/internal/expression_reading.hpp"

namespace lf::internal {

// Held as the parser's result holds it, so that a row is copied in a few moves.
struct RowEffect {
  std::int32_t coefficients[3];  // of x, y and z
  std::int32_t twelfths;
  std::int32_t last_letter;  // 1, 2 or 3 for the row's last letter
  // The text's length: a text followed by NUL bytes packs into the same word.
  std::int32_t size;
};

// The longest row text the table holds, in bytes.
inline constexpr int kLongestRow = 8;

// An expression of three rows whose texts, each one run of columns without blanks (the first
// may have an operation number in front), the table holds: their coefficients, twelfths and last
// letter into `parsed`. `filled` and `commas` are the expression's columns that are not blanks and
// those that hold commas, as bits of the first 64 columns of `columns` (a line of 80). False for
// any other expression, and `parsed` is then as it was.
bool read_known_rows(const char* columns, std::uint64_t filled, std::uint64_t commas,
                     ParsedOperation& parsed);

}  // namespace lf::internal

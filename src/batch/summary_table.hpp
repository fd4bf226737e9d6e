#pragma once
// The summary table: tab-separated, one header row, then one row per input. Every column is
// one entry of a table, so adding a column is adding one entry.
#include <string>
#include <string_view>

#include "batch/file_result.hpp"

namespace lf::batch {

// The header row, with its line feed. `with_check` adds the last column, the check's result.
std::string summary_header(bool with_check);

// Appends the row of `result`, with its line feed, to `row`.
void append_summary_row(const FileResult& result, bool with_check, std::string& row);

// A text as one field without control characters: backslash, tab, line feed and carriage
// return written as \\, \t, \n and \r, any other control character as \xHH, so every row
// stays one line and the exact text can be recovered.
void append_escaped(std::string_view text, std::string& field);

}  // namespace lf::batch

#pragma once
// The summary table: tab-separated, one header row, then one row per input. Every column is
// one entry of a table, so adding a column is adding one entry.
#include <string>
#include <string_view>

#include "core/basics/escaped_text.hpp"
#include "pipeline/file_result.hpp"

namespace lf::batch {

// The header row, with its line feed. `with_check` adds a column after the others, the
// check's result, and `with_fix` one after it, what --fix did.
std::string summary_header(bool with_check, bool with_fix = false);

// Appends the row of `result`, with its line feed, to `row`.
void append_summary_row(const FileResult& result, bool with_check, std::string& row,
                        bool with_fix = false);

// A text as one field without control characters (core/basics/escaped_text.hpp), so every row
// stays one line and the exact text can be recovered.
using lf::append_escaped;

}  // namespace lf::batch

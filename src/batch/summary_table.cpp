/*
 * Builds the tab-separated text of the summary from a table that pairs each column's name with the
 * function that appends its field. The header and the rows walk the same table in the same order,
 * which keeps names and values aligned. Free text such as the path and the standard error is
 * escaped on its way in, so a tab or line feed in it cannot split a field or a row.
 */
#include "batch/summary_table.hpp"

#include <array>
#include <cstdint>

namespace lf::batch {
namespace {

// The functions are plain pointers, so an entry's lambda must capture nothing and take all it
// needs from the result.
struct Column {
  const char* name;
  void (*append)(const FileResult& result, std::string& field);
};

// A number that only a converted input has; empty for a skipped one.
void append_run_number(const FileResult& result, std::int64_t value, std::string& field) {
  // The caller writes the tabs, so an empty field still holds its place and later columns do not
  // shift.
  if (result.disposition == Disposition::kConverted) field += std::to_string(value);
}

// The order of the entries is the order of the columns in the output; moving one moves its header
// and its values together.
const std::array kColumns = {
    Column{"path", [](const FileResult& r, std::string& f) { append_escaped(r.path, f); }},
    Column{"outcome", [](const FileResult& r, std::string& f) { f += outcome_name(r); }},
    Column{"exit_status",
           [](const FileResult& r, std::string& f) { append_run_number(r, r.run.exit_status, f); }},
    Column{"stderr",
           [](const FileResult& r, std::string& f) { append_escaped(r.run.standard_error, f); }},
    Column{"operations",
           [](const FileResult& r, std::string& f) { append_run_number(r, r.run.operations, f); }},
    Column{"sites",
           [](const FileResult& r, std::string& f) { append_run_number(r, r.run.sites, f); }},
    Column{"atoms",
           [](const FileResult& r, std::string& f) { append_run_number(r, r.run.atoms, f); }},
    Column{"partial_occupancy",
           [](const FileResult& r, std::string& f) {
             append_run_number(r, r.run.warnings.partial_occupancy, f);
           }},
    Column{"not_an_operation",
           [](const FileResult& r, std::string& f) {
             append_run_number(r, r.run.warnings.not_an_operation, f);
           }},
    Column{"unidentified_character",
           [](const FileResult& r, std::string& f) {
             append_run_number(r, r.run.warnings.unidentified_character, f);
           }},
    Column{"kdum_error",
           [](const FileResult& r, std::string& f) {
             append_run_number(r, r.run.warnings.kdum_error, f);
           }},
    Column{"translation_in_fifths",
           [](const FileResult& r, std::string& f) {
             append_run_number(r, r.run.warnings.translation_in_fifths, f);
           }},
    Column{"unreadable_row",
           [](const FileResult& r,
              std::string& f) { append_run_number(r, r.run.warnings.unreadable_row, f); }},
    Column{"microseconds",
           [](const FileResult& r, std::string& f) { append_run_number(r, r.microseconds, f); }},
};

// Only with --check, after all the others.
const Column kCheckColumn{"check", [](const FileResult& r, std::string& f) { f += r.check; }};

}  // namespace

std::string summary_header(bool with_check) {
  std::string header;
  for (const Column& column : kColumns) {
    if (!header.empty()) header += '\t';
    header += column.name;
  }
  // The caller must pass the same with_check here and to append_summary_row(), or the rows and the
  // header differ by one field.
  if (with_check) header += std::string("\t") + kCheckColumn.name;
  header += '\n';
  return header;
}

void append_summary_row(const FileResult& result, bool with_check, std::string& row) {
  // A flag rather than a test for an empty row: the caller's string may already hold earlier rows,
  // and the first field may itself be empty.
  bool first = true;
  for (const Column& column : kColumns) {
    if (!first) row += '\t';
    first = false;
    column.append(result, row);
  }
  if (with_check) {
    row += '\t';
    kCheckColumn.append(result, row);
  }
  row += '\n';
}

void append_escaped(std::string_view text, std::string& field) {
  for (char c : text) {
    switch (c) {
      // The backslash is doubled so that a backslash followed by the letter n in the text stays
      // distinct from a line feed: the first becomes two backslashes and an n, the second one
      // backslash and an n.
      case '\\':
        field += "\\\\";
        break;
      case '\t':
        field += "\\t";
        break;
      case '\n':
        field += "\\n";
        break;
      case '\r':
        field += "\\r";
        break;
      default:
        field += c;
    }
  }
}

}  // namespace lf::batch

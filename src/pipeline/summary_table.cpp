#include "pipeline/summary_table.hpp"

#include <array>
#include <cstdint>

namespace lf::batch {
namespace {

struct Column {
  const char* name;
  void (*append)(const FileResult& result, std::string& field);
};

// A number that only an input the conversion read has; empty for one it did not read (not
// converted, skipped, not run, or failed before reading).
void append_run_number(const FileResult& result, std::int64_t value, std::string& field) {
  if (result.read) field += std::to_string(value);
}

// How often the run wrote one of its warnings.
template <std::int32_t RunWarnings::*count>
void append_warning(const FileResult& result, std::string& field) {
  append_run_number(result, result.run.warnings.*count, field);
}

void append_exit_status(const FileResult& result, std::string& field) {
  if (result.disposition != Disposition::kNotRun) field += std::to_string(result.run.exit_status);
}

// The standard-error text without the line feed that ends its last line.
void append_standard_error(const FileResult& result, std::string& field) {
  std::string_view text = result.run.standard_error;
  if (text.ends_with('\n')) text.remove_suffix(1);
  append_escaped(text, field);
}

// The columns of the first version of the table keep their places; later ones follow.
const std::array kColumns = {
    Column{"path", [](const FileResult& r, std::string& f) { append_escaped(r.path, f); }},
    Column{"outcome", [](const FileResult& r, std::string& f) { f += outcome_name(r); }},
    Column{"exit_status", append_exit_status},
    Column{"stderr", append_standard_error},
    Column{"operations",
           [](const FileResult& r, std::string& f) { append_run_number(r, r.run.operations, f); }},
    Column{"sites",
           [](const FileResult& r, std::string& f) { append_run_number(r, r.run.sites, f); }},
    Column{"atoms",
           [](const FileResult& r, std::string& f) { append_run_number(r, r.run.atoms, f); }},
    Column{"partial_occupancy", append_warning<&RunWarnings::partial_occupancy>},
    Column{"not_an_operation", append_warning<&RunWarnings::not_an_operation>},
    Column{"unidentified_character", append_warning<&RunWarnings::unidentified_character>},
    Column{"kdum_error", append_warning<&RunWarnings::kdum_error>},
    Column{"translation_in_fifths", append_warning<&RunWarnings::translation_in_fifths>},
    Column{"unreadable_row", append_warning<&RunWarnings::unreadable_row>},
    Column{"microseconds",
           [](const FileResult& r, std::string& f) { append_run_number(r, r.microseconds, f); }},
    Column{"disposition",
           [](const FileResult& r, std::string& f) { f += disposition_name(r.disposition); }},
    Column{"output", [](const FileResult& r, std::string& f) { append_escaped(r.output, f); }},
};

// Only with --check, after all the others.
const Column kCheckColumn{"check", [](const FileResult& r, std::string& f) { f += r.check; }};
// Only with --fix, after the check column.
const Column kFixColumn{"fix",
                        [](const FileResult& r, std::string& f) { append_escaped(r.fix, f); }};

}  // namespace

std::string summary_header(bool with_check, bool with_fix) {
  std::string header;
  for (const Column& column : kColumns) {
    if (!header.empty()) header += '\t';
    header += column.name;
  }
  if (with_check) header += std::string("\t") + kCheckColumn.name;
  if (with_fix) header += std::string("\t") + kFixColumn.name;
  header += '\n';
  return header;
}

void append_summary_row(const FileResult& result, bool with_check, std::string& row,
                        bool with_fix) {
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
  if (with_fix) {
    row += '\t';
    kFixColumn.append(result, row);
  }
  row += '\n';
}

}  // namespace lf::batch

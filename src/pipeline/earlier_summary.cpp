/*
 * Parses a tab-separated summary into a map keyed by input path, finding the columns by their
 * header names, so their order does not matter. Reading gives an empty map when the file cannot be
 * opened or held whole. Keys stay escaped as written, so a lookup escapes its path first and
 * compares like with like.
 */
#include "pipeline/earlier_summary.hpp"

#include <string_view>
#include <vector>

#include "core/text_in/held_input.hpp"
#include "pipeline/input_file.hpp"
#include "pipeline/summary_table.hpp"

namespace lf::batch {
namespace {

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    // The last field has no tab after it, so "a\t\tb" gives "a", "" and "b", and an empty line
    // gives one empty field.
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// The place of column `name` in the header, or -1.
int column(const std::vector<std::string_view>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

std::string field(const std::vector<std::string_view>& fields, int at) {
  // A column the header lacks and a row cut short both read as empty.
  if (at < 0 || static_cast<std::size_t>(at) >= fields.size()) return {};
  return std::string(fields[static_cast<std::size_t>(at)]);
}

}  // namespace

EarlierSummary EarlierSummary::read(const std::string& path) {
  EarlierSummary earlier;
  if (path.empty() || path == "-") return earlier;
  const OpenedInput opened = open_input_file(path);
  if (opened.failure) return earlier;
  HeldInput held;
  hold_input(opened.file.fd(), kNoInputLimit, static_cast<std::size_t>(opened.about.st_size), held);
  if (!held.whole()) return earlier;
  std::string_view text = held.bytes;
  const std::size_t end = text.find('\n');
  const std::vector<std::string_view> header = fields_of(text.substr(0, end));
  const int at_path = column(header, "path");
  const int at_output = column(header, "output");
  const int at_check = column(header, "check");
  const int at_fix = column(header, "fix");
  // Rows cannot be keyed without a path column, and a header with no newline has no rows after it.
  if (at_path < 0 || end == std::string_view::npos) return earlier;
  text.remove_prefix(end + 1);
  while (!text.empty()) {
    const std::size_t line_end = text.find('\n');
    const std::vector<std::string_view> fields = fields_of(text.substr(0, line_end));
    // A repeated path keeps its first row's fields; the repeat only sets the flag that makes row()
    // return null.
    const auto [row, first] = earlier.rows_.try_emplace(
        field(fields, at_path), EarlierRow{false, field(fields, at_output), field(fields, at_check),
                                           field(fields, at_fix)});
    if (!first) row->second.several = true;
    // A last line without a newline is still taken as a row.
    if (line_end == std::string_view::npos) break;
    text.remove_prefix(line_end + 1);
  }
  return earlier;
}

const EarlierRow* EarlierSummary::row(const std::string& path) const {
  std::string key;
  append_escaped(path, key);
  const auto found = rows_.find(key);
  return found == rows_.end() || found->second.several ? nullptr : &found->second;
}

}  // namespace lf::batch

#include "check/report.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/basics/escaped_text.hpp"

namespace lf::check {
namespace {

// A value in one cell of the table, or a name or evidence on a line of the report: tabs, line
// ends and other control characters would break the row or the line, or reach the terminal
// showing it, so they are written as escapes.
std::string cell(std::string_view text) {
  return escaped(text);
}

}  // namespace

void write_lines(std::ostream& out, std::string_view file, const FileCheck& check) {
  if (check.differences.empty()) {
    out << cell(file) << ": agrees\n";
    return;
  }
  std::vector<std::string> written;
  for (const Difference& d : check.differences) {
    std::string line =
        cell(file) + ": " + std::string(category_name(d.category)) + ": " + cell(d.evidence) + '\n';
    if (std::find(written.begin(), written.end(), line) != written.end()) continue;
    out << line;
    written.push_back(std::move(line));
  }
}

void write_table_header(std::ostream& out) {
  out << "file\tcategory\tnumber\tconverter\tfull reading\tevidence\n";
}

// A file without differences gets no row at all.
void write_table_rows(std::ostream& out, std::string_view file, const FileCheck& check) {
  std::vector<std::string> written;
  for (const Difference& d : check.differences) {
    std::string row = cell(file) + '\t' + std::string(category_name(d.category)) + '\t';
    // Without a number the column stays empty but its tabs remain, so the later columns keep their
    // places.
    if (d.number > 0) row += std::to_string(d.number);
    row += '\t' + cell(d.converter) + '\t' + cell(d.full) + '\t' + cell(d.evidence) + '\n';
    if (std::find(written.begin(), written.end(), row) != written.end()) continue;
    out << row;
    written.push_back(std::move(row));
  }
}

std::string categories_text(const FileCheck& check) {
  if (check.differences.empty()) return "agrees";
  std::string text;
  // Going through the categories rather than the differences gives the order of `kAllCategories`,
  // whatever order the differences were found in.
  for (Category category : kAllCategories) {
    bool found = false;
    for (const Difference& d : check.differences) found = found || d.category == category;
    if (!found) continue;
    if (!text.empty()) text += ',';
    text += category_name(category);
  }
  return text;
}

std::string structure_name(std::string_view file, std::string_view block) {
  return std::string(file) + "#" + std::string(block);
}

}  // namespace lf::check

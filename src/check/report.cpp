#include "check/report.hpp"

#include <string>

namespace lf::check {
namespace {

// A value in one cell of the table: tabs and line ends would break the row.
std::string cell(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

void write_lines(std::ostream& out, std::string_view file, const FileCheck& check) {
  if (check.differences.empty()) {
    out << file << ": agrees\n";
    return;
  }
  for (const Difference& d : check.differences)
    out << file << ": " << category_name(d.category) << ": " << d.evidence << '\n';
}

void write_table_header(std::ostream& out) {
  out << "file\tcategory\tnumber\tconverter\tfull reading\n";
}

void write_table_rows(std::ostream& out, std::string_view file, const FileCheck& check) {
  for (const Difference& d : check.differences) {
    out << cell(file) << '\t' << category_name(d.category) << '\t';
    if (d.number > 0) out << d.number;
    out << '\t' << cell(d.converter) << '\t' << cell(d.full) << '\n';
  }
}

std::string categories_text(const FileCheck& check) {
  if (check.differences.empty()) return "agrees";
  std::string text;
  for (Category category :
       {Category::kUnreadable, Category::kCell, Category::kOperations, Category::kSites,
        Category::kElement, Category::kOccupancy, Category::kAtoms}) {
    bool found = false;
    for (const Difference& d : check.differences) found = found || d.category == category;
    if (!found) continue;
    if (!text.empty()) text += ',';
    text += category_name(category);
  }
  return text;
}

}  // namespace lf::check

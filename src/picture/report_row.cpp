/*
 * Gathers what is known of one file into its row of the report; the sources that are null leave
 * their fields as they were.
 */
#include "picture/report_row.hpp"

#include <algorithm>

#include "check/report.hpp"
#include "picture/picture_json.hpp"
#include "picture/run_picture.hpp"

namespace lf::picture {
namespace {

// Without a line break find() gives npos, and substr() then returns the whole text.
std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

}  // namespace

std::vector<std::string> categories_of_column(const std::string& column) {
  std::vector<std::string> categories;
  if (column == "agrees") return categories;
  std::size_t start = 0;
  while (start <= column.size()) {
    // The end of the text counts as a last comma. For "a,b" the pieces start at 0 and 2, and the
    // next start, 4, is past the size of 3 and ends the loop.
    const std::size_t comma = std::min(column.find(',', start), column.size());
    categories.push_back(column.substr(start, comma - start));
    start = comma + 1;
  }
  return categories;
}

ReportFile report_row(const RowSources& sources) {
  ReportFile row;
  row.path = sources.path;
  row.outcome = sources.outcome;
  row.fix = sources.fix;
  if (sources.run != nullptr) {
    row.atoms = sources.run->atoms;
    row.operations = sources.run->operations;
    row.evidence = first_line(sources.run->standard_error);
    row.differs = sources.run->ending != Ending::kComplete;
  }
  // This has to follow the run's part, because a difference found by the check replaces the run's
  // evidence. A check that agrees leaves both the evidence and `differs` as the run set them.
  if (sources.check != nullptr) {
    row.categories = categories_of_column(check::categories_text(*sources.check));
    if (!sources.check->differences.empty()) {
      row.evidence = sources.check->differences.front().evidence;
      row.differs = true;
    }
  }
  if (sources.picture != nullptr && has_drawing(*sources.picture))
    append_picture_json(row.drawing, *sources.picture);
  return row;
}

}  // namespace lf::picture

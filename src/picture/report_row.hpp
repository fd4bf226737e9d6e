#pragma once
// A file's row of the report, from how its conversion ended, its check and its picture: one
// rule for every program that writes a report.
#include <string>
#include <vector>

#include "check/difference.hpp"
#include "core/run/run_end.hpp"
#include "picture/cell_picture.hpp"
#include "picture/report_page.hpp"

namespace lf::picture {

struct RowSources {
  std::string path;
  std::string outcome;                      // as the program names it ("complete", "not-run")
  const RunOutcome* run = nullptr;          // null when the file was not read
  const check::FileCheck* check = nullptr;  // null when it was not checked
  std::string fix;                          // the fix column, or empty
  const CellPicture* picture = nullptr;     // null, or a picture with nothing to draw, for none
};

// The categories of a check column ("agrees", or categories separated by commas): none for
// "agrees".
std::vector<std::string> categories_of_column(const std::string& column);

// The evidence is the first difference's when the check differs, or else the first line the
// run wrote to standard error; the row is opened at load when the check differs or the run
// did not complete.
ReportFile report_row(const RowSources& sources);

}  // namespace lf::picture

#pragma once
// The batch's report page (--report): a row and a drawing for every input, collected as the
// workers finish them and written once the batch is done. Where gemmi's headers were not found
// the batch is built without it and refuses --report.
#include <cstddef>
#include <memory>
#include <string>

#include "core/run/run_record.hpp"
#include "pipeline/batch_settings.hpp"
#include "pipeline/conversion_check.hpp"
#include "pipeline/file_result.hpp"

namespace lf::batch {

// Whether this build can write report pages.
bool report_available();

// The drawing of the conversion of `result` left on `record`, with the full reading of its
// file where `check` (null without --check) has just checked it: a JSON record for the page,
// empty when there is nothing to draw.
std::string drawing_for_report(const FileResult& result, const RunRecord& record,
                               ConversionCheck* check);

// Why the page may not be written to `path` (report_file.hpp), or an empty text.
std::string report_place_problem(const std::string& path);

class BatchReport {
 public:
  BatchReport(const BatchSettings& settings, std::size_t inputs);
  ~BatchReport();
  BatchReport(const BatchReport&) = delete;
  BatchReport& operator=(const BatchReport&) = delete;

  // The row of input `position`; safe to call from every worker.
  void add(std::size_t position, const FileResult& result);
  // Writes the page to the path --report names; false, with the reason, when it cannot.
  bool write(std::string& problem);

 private:
  struct Rows;
  std::unique_ptr<Rows> rows_;
};

}  // namespace lf::batch

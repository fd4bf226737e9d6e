// The batch as built without gemmi's headers: no report page, and --report is refused.
#include "pipeline/batch_report.hpp"

namespace lf::batch {

struct BatchReport::Rows {};

bool report_available() {
  return false;
}

std::string drawing_for_report(const FileResult&, const RunRecord&, ConversionCheck*) {
  return {};
}

std::string report_place_problem(const std::string&) {
  return {};
}

BatchReport::BatchReport(const BatchSettings&, std::size_t) {}

BatchReport::~BatchReport() = default;

void BatchReport::add(std::size_t, const FileResult&) {}

bool BatchReport::write(std::string& problem) {
  problem = "this latticefiller-batch cannot write report pages";
  return false;
}

}  // namespace lf::batch

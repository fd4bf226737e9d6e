/*
 * Gathers the batch's results into a report page. drawing_for_report turns a conversion into JSON
 * text while its record still holds it; add builds a row from the result, with that text, and puts
 * it in the slot of its input; write hands the rows to the page in input order. The rows are
 * shared under a mutex that add takes and write does not, so write must wait until the last add
 * has returned.
 */
#include "pipeline/batch_report.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "check/check_conversion.hpp"
#include "core/basics/version.hpp"
#include "picture/picture_json.hpp"
#include "picture/report_page.hpp"
#include "picture/report_row.hpp"
#include "picture/run_picture.hpp"
#include "pipeline/report_file.hpp"

namespace lf::batch {
namespace {

std::vector<std::pair<std::string, std::string>> settings_shown(const BatchSettings& settings) {
  std::string paths;
  // The separator goes before every path but the first: "a" and "b" give "a b".
  for (const std::string& path : settings.paths) paths += (paths.empty() ? "" : " ") + path;
  std::vector<std::pair<std::string, std::string>> shown = {{"files and folders", paths}};
  if (settings.list_file) shown.emplace_back("paths listed in", *settings.list_file);
  if (settings.out_dir) shown.emplace_back("outputs under", *settings.out_dir);
  shown.emplace_back("check", settings.check ? "yes" : "no");
  shown.emplace_back("fix", settings.fix ? "yes" : "no");
  if (settings.trace) shown.emplace_back("trace (-c)", "yes");
  if (settings.skip_existing) shown.emplace_back("skip existing", "yes");
  // Index 2 of 4 is shown as "2/4"; a batch that is not split gets no line.
  if (settings.shard.count > 1)
    shown.emplace_back(
        "shard", std::to_string(settings.shard.index) + "/" + std::to_string(settings.shard.count));
  shown.emplace_back("threads", std::to_string(settings.threads));
  return shown;
}

// The categories of the check column: none for a file that agrees, absent when not checked.
std::optional<std::vector<std::string>> categories_of(const FileResult& result) {
  if (!result.verdict) return std::nullopt;
  if (*result.verdict == check::Verdict::kAgrees) return std::vector<std::string>();
  return picture::categories_of_column(result.check);
}

}  // namespace

// batch_report_absent.cpp defines the same functions for a build without report pages, so a
// program links one of the two files.
bool report_available() {
  return true;
}

std::string drawing_for_report(const FileResult& result, const RunRecord& record,
                               ConversionCheck* check) {
  picture::CellPicture picture = picture::picture_of_run(result.path, record, result.run);
  // A fixed file is drawn from its record alone, as is one without a check.
  if (check != nullptr && !result.fixed)
    picture::add_full_reading(picture, picture::nearest_of_run(record, result.run),
                              check->workspace().full, check->last_check());
  std::string drawing;
  if (picture::has_drawing(picture)) picture::append_picture_json(drawing, picture);
  return drawing;
}

std::string report_place_problem(const std::string& path) {
  return report_refusal(path);
}

struct BatchReport::Rows {
  // Held by reference: the settings must outlive the report, since write reads them again.
  const BatchSettings& settings;
  std::mutex mutex;
  std::vector<picture::ReportFile> files;
};

BatchReport::BatchReport(const BatchSettings& settings, std::size_t inputs)
    : rows_(std::make_unique<Rows>(settings)) {
  // All slots exist from the start, so rows may arrive in any order and add never grows the
  // vector.
  rows_->files.resize(inputs);
}

// Defined here because unique_ptr needs the complete Rows to delete it, and the header only
// declares that type.
BatchReport::~BatchReport() = default;

void BatchReport::add(std::size_t position, const FileResult& result) {
  picture::ReportFile row =
      picture::report_row({result.path, std::string(outcome_name(result)),
                           result.read ? &result.run : nullptr, nullptr, result.fix, nullptr});
  row.categories = categories_of(result);
  if (!result.evidence.empty()) row.evidence = result.evidence;
  // Either source is enough: a difference already found by report_row is kept.
  row.differs = row.differs || check_differs(result);
  row.drawing = result.drawing;
  // The row is built before the lock is taken, so workers wait only for the move into the slot.
  const std::lock_guard<std::mutex> hold(rows_->mutex);
  if (position < rows_->files.size()) rows_->files[position] = std::move(row);
}

bool BatchReport::write(std::string& problem) {
  picture::ReportPage page(
      {"latticefiller-batch", std::string(kProjectVersion), settings_shown(rows_->settings)});
  // The rows go into the page: a report of many files is held once.
  for (picture::ReportFile& file : rows_->files) page.add(std::move(file));
  if (!rows_->settings.report_path) return true;
  return write_report(*rows_->settings.report_path, page, problem);
}

}  // namespace lf::batch

#pragma once
// The report page of a run over many files: one self-contained HTML file (its style, its
// script and its data inline; nothing fetched) with the counts, the run's settings and a table
// of every file, whose drawings the page's script makes when a row is opened.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/text_out/writer.hpp"

namespace lf::picture {

// One row of the report.
struct ReportFile {
  std::string path;
  std::string outcome;            // "complete", "stopped", "no-structure", "failed", "not-run"
  std::optional<int> atoms;       // absent when the file was not read
  std::optional<int> operations;  // absent when the file was not read
  // The check's categories, each once, in the check's order; empty when it agrees; absent when
  // the file was not checked.
  std::optional<std::vector<std::string>> categories;
  std::string fix;       // the fix column ("as-is", "fixed (...)", "not fixable: ..."), or empty
  std::string evidence;  // the first line of evidence: the check's, or the run's message
  bool differs = false;  // opened at load: its check differs, or its run did not complete
  std::string drawing;   // the picture's JSON record (picture_json.hpp), empty for none
};

struct ReportSettings {
  std::string program;  // "latticefiller-batch", "latticefiller-check"
  std::string version;
  // What the run was asked, in order: ("folders and files", "cifs/"), ("check", "yes"), ...
  std::vector<std::pair<std::string, std::string>> settings;
};

class ReportPage {
 public:
  explicit ReportPage(ReportSettings settings) : settings_(std::move(settings)) {}

  void add(ReportFile file) { files_.push_back(std::move(file)); }
  std::size_t size() const { return files_.size(); }

  // The whole page, through `out`.
  void write(BufferedWriter& out) const;

 private:
  ReportSettings settings_;
  std::vector<ReportFile> files_;
};

// The first bytes of every report page: a later run writes over a file only when it begins so.
inline constexpr std::string_view kReportPageStart = "<!DOCTYPE html>\n<!-- latticefiller report";

}  // namespace lf::picture

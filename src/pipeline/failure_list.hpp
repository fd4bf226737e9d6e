#pragma once
// The first few inputs, in list order, that did not run to their end line or whose check
// differs, with the reason: told on standard error at the end of a batch, so that a failure is
// seen without opening the summary.
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/file_result.hpp"

namespace lf::batch {

class FailureList {
 public:
  static constexpr std::size_t kShown = 5;

  // Notes `result`, the input at `position` of the list, if it is a failure.
  void add(std::size_t position, const FileResult& result);
  // "PATH: OUTCOME: REASON" lines, one for each of the first failures, and a line for how many
  // more the summary lists; empty when there was none.
  std::string report(const std::string& summary_name) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::size_t, std::string>> first_;  // sorted by position
  std::size_t count_ = 0;
};

// The one-line reason of a failure, or empty for a result that is none.
std::string failure_line(const FileResult& result);

}  // namespace lf::batch

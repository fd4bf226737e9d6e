/*
 * Turns failed results into one-line reasons and keeps those with the lowest list positions,
 * whatever order they are added in. A mutex guards both the kept lines and the total count, so
 * several threads may add results.
 */
#include "pipeline/failure_list.hpp"

#include <algorithm>

#include "pipeline/summary_table.hpp"

namespace lf::batch {
namespace {

constexpr const char* kProgram = "latticefiller-batch: ";

// The first line of the run's standard error, as the summary writes a field.
std::string first_line(const std::string& text) {
  std::string line;
  append_escaped(text.substr(0, text.find('\n')), line);
  return line;
}

}  // namespace

std::string failure_line(const FileResult& result) {
  // A result that was not converted in this run, such as a skipped one, is never listed.
  if (result.disposition != Disposition::kConverted) return {};
  std::string reason;
  switch (result.run.ending) {
    case Ending::kComplete:
      if (!check_differs(result)) return {};
      reason = "check: " + result.check;
      if (!result.fix.empty()) append_escaped("; " + result.fix, reason);
      break;
    case Ending::kNoStructure:
      reason = "no-structure: no _cell_length_a found";
      break;
    case Ending::kStopped:
    case Ending::kFailed:
      reason = std::string(outcome_name(result)) + ": " + first_line(result.run.standard_error);
      break;
  }
  std::string line;
  append_escaped(result.path, line);
  return line + ": " + reason;
}

void FailureList::add(std::size_t position, const FileResult& result) {
  // The line is built before the lock is taken, so threads do not wait on each other's formatting.
  std::string line = failure_line(result);
  if (line.empty()) return;
  std::lock_guard lock(mutex_);
  // Counted before the cut below, so that report() can tell how many were left out.
  ++count_;
  auto at = std::lower_bound(first_.begin(), first_.end(), position,
                             [](const auto& entry, std::size_t p) { return entry.first < p; });
  // With positions 1, 3, 4, 8 and 9 held, 12 would land at index 5 and is only counted, while 6
  // goes in at index 3 and pushes out 9.
  if (at - first_.begin() >= static_cast<std::ptrdiff_t>(kShown)) return;
  first_.emplace(at, position, std::move(line));
  if (first_.size() > kShown) first_.pop_back();
}

std::string FailureList::report(const std::string& summary_name) const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& entry : first_) text += kProgram + entry.second + '\n';
  // Seven failures give five lines and "... and 2 more".
  if (count_ > first_.size())
    text += kProgram + std::string("... and ") + std::to_string(count_ - first_.size()) +
            " more in the summary '" + summary_name + "'\n";
  return text;
}

}  // namespace lf::batch

/*
 * Names how an input ended, with a skip taking precedence over the run's ending, and builds the
 * outcome of a failed run.
 */
#include "batch/file_result.hpp"

namespace lf::batch {

std::string_view outcome_name(const FileResult& result) {
  if (result.disposition == Disposition::kSkipped) return "skipped";
  return ending_name(result.run.ending);
}

RunOutcome failed_run(const std::string& reason) {
  RunOutcome run;
  run.exit_status = 2;
  run.standard_error = reason + "\n";
  run.ending = Ending::kFailed;
  return run;
}

}  // namespace lf::batch

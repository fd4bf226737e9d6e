#include "pipeline/file_result.hpp"

namespace lf::batch {

std::string_view outcome_name(const FileResult& result) {
  if (result.disposition == Disposition::kNotRun) return "not-run";
  return ending_name(result.run.ending);
}

std::string_view disposition_name(Disposition disposition) {
  switch (disposition) {
    case Disposition::kConverted:
      return "converted";
    case Disposition::kSkipped:
      return "skipped";
    case Disposition::kNotRun:
      break;
  }
  return "";
}

bool check_differs(const FileResult& result) {
  return !result.fixed && !result.check.empty() && result.check != "agrees";
}

void refuse_output(const std::string& reason, FileResult& result) {
  result.run = failed_run(reason);
  result.output_failed = true;
}

RunOutcome failed_run(const std::string& reason) {
  RunOutcome run;
  run.exit_status = 2;
  run.standard_error = reason + "\n";
  run.ending = Ending::kFailed;
  run.stop = StopReason::kOpenFailed;  // the input could not be taken: nothing of it was read
  return run;
}

}  // namespace lf::batch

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
  return !result.fixed && result.verdict && *result.verdict != check::Verdict::kAgrees;
}

void refuse_output(const std::string& reason, FileResult& result) {
  result.run = failed_run(Failure{reason}, StopReason::kOutputRefused);
  result.output_failed = true;
}

RunOutcome failed_run(const Failure& failure, StopReason stop) {
  RunOutcome run;
  run.exit_status = 2;
  run.standard_error = failure.reason + "\n";
  run.ending = ending_of(stop);
  run.stop = stop;
  run.open_error = failure.error;
  return run;
}

}  // namespace lf::batch

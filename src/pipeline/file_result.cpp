/*
 * Derives what a summary row says from the state of its FileResult, and builds the failed runs
 * that stand for inputs or outputs that could not be handled. The disposition is looked at before
 * the run's ending, and the names of endings come from ending_name, so a row and a single run use
 * the same words.
 */
#include "pipeline/file_result.hpp"

namespace lf::batch {

Outcome outcome_of(const FileResult& result) {
  // A row that was not run still carries a RunOutcome, whose ending says nothing about the input,
  // so this test comes first.
  if (result.disposition == Disposition::kNotRun) return Outcome::kNotRun;
  switch (result.run.ending) {
    case Ending::kComplete:
      return Outcome::kComplete;
    case Ending::kStopped:
      return Outcome::kStopped;
    case Ending::kNoStructure:
      return Outcome::kNoStructure;
    case Ending::kFailed:
      break;
  }
  return Outcome::kFailed;
}

std::string_view outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::kComplete:
      return ending_name(Ending::kComplete);
    case Outcome::kStopped:
      return ending_name(Ending::kStopped);
    case Outcome::kNoStructure:
      return ending_name(Ending::kNoStructure);
    case Outcome::kFailed:
      return ending_name(Ending::kFailed);
    case Outcome::kNotRun:
      break;
  }
  return "not-run";
}

std::string_view outcome_name(const FileResult& result) {
  return outcome_name(outcome_of(result));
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

// Once a fix was decided, its result outweighs the verdict on the file as it was: a verdict other
// than kAgrees with fix_agrees true gives false.
bool check_differs(const FileResult& result) {
  if (!result.verdict) return false;
  if (!result.fix.empty()) return !result.fix_agrees;
  return *result.verdict != check::Verdict::kAgrees;
}

// Replaces the whole run, so what the conversion reported before is gone; read and the other
// fields of the row stay.
void refuse_output(const std::string& reason, FileResult& result) {
  result.run = failed_run(Failure{reason}, StopReason::kOutputRefused);
  result.output_failed = true;
}

RunOutcome failed_run(const Failure& failure, StopReason stop) {
  RunOutcome run;
  run.exit_status = 2;
  run.standard_error = failure.reason + "\n";
  // Derived from the stop reason, so that the two cannot contradict each other.
  run.ending = ending_of(stop);
  run.stop = stop;
  run.open_error = failure.error;
  return run;
}

}  // namespace lf::batch

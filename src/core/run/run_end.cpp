/*
 * Ends a run by throwing a RunEnd from wherever it stops, and turns what was caught into an exit
 * status and standard error text. The reason alone decides the ending, through ending_of, and the
 * ending decides which of the other fields outcome() fills.
 */
#include "core/run/run_end.hpp"

namespace lf {

std::string_view ending_name(Ending ending) {
  switch (ending) {
    case Ending::kComplete:
      return "complete";
    case Ending::kStopped:
      return "stopped";
    case Ending::kNoStructure:
      return "no-structure";
    case Ending::kFailed:
      break;
  }
  return "failed";
}

// Without a default label, a compiler that checks switches over enums can point out a reason not
// yet sorted here.
Ending ending_of(StopReason reason) {
  switch (reason) {
    case StopReason::kNone:
      return Ending::kComplete;
    case StopReason::kNoAbc:
    case StopReason::kSymmetryOpXyz:
    case StopReason::kTooManyAtoms:
    case StopReason::kTooManyOperations:
      return Ending::kStopped;
    case StopReason::kNoCellFound:
      return Ending::kNoStructure;
    case StopReason::kEndOfFile:
    case StopReason::kBadValue:
    case StopReason::kCommandLine:
    case StopReason::kOutputRefused:
    case StopReason::kOpenFailed:
    case StopReason::kReadFailed:
    case StopReason::kWriteFailed:
      break;
  }
  return Ending::kFailed;
}

std::string_view stop_text(StopReason reason) {
  switch (reason) {
    case StopReason::kNoAbc:
      return "no ABC";
    case StopReason::kSymmetryOpXyz:
      return "symmetry op xyz";
    case StopReason::kTooManyAtoms:
      return "too many atoms";
    case StopReason::kTooManyOperations:
      return "too many symmetry operations";
    default:
      return {};
  }
}

// The counts and warnings keep their zeros, since a RunEnd carries none of them.
RunOutcome RunEnd::outcome() const {
  RunOutcome outcome;
  outcome.stop = reason_;
  outcome.ending = ending_of(reason_);
  switch (outcome.ending) {
    case Ending::kComplete:
    case Ending::kNoStructure:
      return outcome;
    case Ending::kStopped:
      // For kNoAbc this gives "STOP no ABC" and a line feed, with exit_status still 0.
      outcome.standard_error = "STOP " + std::string(stop_text(reason_)) + "\n";
      return outcome;
    case Ending::kFailed:
      break;
  }
  outcome.exit_status = 2;
  outcome.standard_error = text_ + "\n";
  outcome.open_error = open_error_;
  return outcome;
}

// The reason must be one that ending_of sorts as kStopped; a failed one would print its empty text
// as a blank line and exit with 2.
void stop_with_text(StopReason reason) {
  throw RunEnd(reason, "");
}

void quiet_end() {
  throw RunEnd(StopReason::kNoCellFound, "");
}

void runtime_error_end(StopReason reason, std::string diagnostic) {
  throw RunEnd(reason, std::move(diagnostic));
}

void open_error_end(int error, std::string reason) {
  throw RunEnd(StopReason::kOpenFailed, std::move(reason), error);
}

}  // namespace lf

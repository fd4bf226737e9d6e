/*
 * Carries an early end of a run from where it happens to the caller. The four functions at the
 * bottom throw a RunEnd of one kind, and outcome() turns that kind into exit status, standard
 * error text and ending.
 */
#include "run/run_end.hpp"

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
      // Leaves the switch for the return below, so that every path returns a name.
      break;
  }
  return "failed";
}

RunOutcome RunEnd::outcome() const {
  RunOutcome outcome;
  switch (kind_) {
    case Kind::kStopWithText:
      outcome.standard_error = "STOP " + text_ + "\n";
      outcome.ending = Ending::kStopped;
      return outcome;
    case Kind::kQuietEnd:
      outcome.ending = Ending::kNoStructure;
      return outcome;
    case Kind::kRuntimeError:
      break;
  }
  // Only a run-time error gets here; the other two kinds keep the default exit status 0.
  outcome.exit_status = 2;
  outcome.standard_error = text_ + "\n";
  outcome.open_error = open_error_;
  outcome.ending = Ending::kFailed;
  return outcome;
}

void stop_with_text(const char* text) {
  throw RunEnd(RunEnd::Kind::kStopWithText, text);
}

void quiet_end() {
  throw RunEnd(RunEnd::Kind::kQuietEnd, "");
}

void runtime_error_end(std::string reason) {
  throw RunEnd(RunEnd::Kind::kRuntimeError, std::move(reason));
}

void open_error_end(int error, std::string reason) {
  throw RunEnd(RunEnd::Kind::kRuntimeError, std::move(reason), error);
}

}  // namespace lf

#include "run/run_end.hpp"

namespace lf {

RunOutcome RunEnd::outcome() const {
  switch (kind_) {
    case Kind::kStopWithText:
      return {0, "STOP " + text_ + "\n"};
    case Kind::kQuietEnd:
      return {0, ""};
    case Kind::kRuntimeError:
      break;
  }
  return {2, text_ + "\n"};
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

}  // namespace lf

#pragma once
// How a conversion ends. Stops are thrown from where they happen and caught by the driver, so
// a whole conversion can run in-process and return its ending as a value.
#include <string>

namespace lf {

struct RunOutcome {
  int exit_status = 0;
  std::string standard_error;  // exactly the bytes the run writes to standard error
};

class RunEnd {
 public:
  enum class Kind { kStopWithText, kQuietEnd, kRuntimeError };
  RunEnd(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  RunOutcome outcome() const;

 private:
  Kind kind_;
  std::string text_;
};

// "STOP ", the text and a line feed on standard error; exit status 0.
[[noreturn]] void stop_with_text(const char* text);
// A normal end after a message already written to standard output; exit status 0.
[[noreturn]] void quiet_end();
// The reason on one line of standard error; exit status 2.
[[noreturn]] void runtime_error_end(std::string reason);

}  // namespace lf

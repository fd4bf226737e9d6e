#pragma once
// How a conversion ends. Stops are thrown from where they happen and caught by the driver, so
// a whole conversion can run in-process and return its ending as a value.
#include <cstdint>
#include <string>
#include <string_view>

namespace lf {

// The four ways a run can end, as a user sorts them.
enum class Ending {
  kComplete,     // the last line of standard output is "$end ..."
  kStopped,      // "STOP ..." on standard error, exit status 0
  kNoStructure,  // "no _cell_length_a found", exit status 0
  kFailed,       // a diagnostic on standard error, exit status 2
};

// The name of an ending in summaries: "complete", "stopped", "no-structure", "failed".
std::string_view ending_name(Ending ending);

// How often a run wrote each of its warnings (partial occupancy is a flag: 0 or 1).
struct RunWarnings {
  std::int32_t partial_occupancy = 0;       // "$title Warning fractional site occupation"
  std::int32_t not_an_operation = 0;        // "not an Op, guessing atom_site_fract: "
  std::int32_t unidentified_character = 0;  // "Warning unidentified char >>"
  std::int32_t kdum_error = 0;              // "Error kdum reading atom_site_fract"
  std::int32_t translation_in_fifths = 0;   // "Warning ish 5->"
  std::int32_t unreadable_row = 0;          // "ck_L>>": the site table ended at a row
};

struct RunOutcome {
  int exit_status = 0;
  std::string standard_error;  // exactly the bytes the run writes to standard error
  Ending ending = Ending::kComplete;
  // What the run read and built, as far as it got.
  std::int32_t operations = 0;
  std::int32_t sites = 0;
  std::int32_t atoms = 0;
  RunWarnings warnings;
  // The system's error number when the input could not be opened (the run then failed before
  // writing anything), 0 otherwise: for callers that report it in their own terms.
  int open_error = 0;
};

class RunEnd {
 public:
  enum class Kind { kStopWithText, kQuietEnd, kRuntimeError };
  RunEnd(Kind kind, std::string text, int open_error = 0)
      : kind_(kind), text_(std::move(text)), open_error_(open_error) {}
  RunOutcome outcome() const;

 private:
  Kind kind_;
  std::string text_;
  int open_error_;
};

// "STOP ", the text and a line feed on standard error; exit status 0.
[[noreturn]] void stop_with_text(const char* text);
// A normal end after a message already written to standard output; exit status 0.
[[noreturn]] void quiet_end();
// The reason on one line of standard error; exit status 2.
[[noreturn]] void runtime_error_end(std::string reason);
// The run-time error end of an input that cannot be opened, keeping the system's error number.
[[noreturn]] void open_error_end(int error, std::string reason);

}  // namespace lf

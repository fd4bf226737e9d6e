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

// Why a run ended where it did, one value per place a run can end. Callers sort runs by this
// value, never by the text on standard error.
enum class StopReason {
  kNone,               // the run completed: its last line is "$end ..."
  kNoAbc,              // "STOP no ABC": the file ended before the operation list, no lengths
  kSymmetryOpXyz,      // "STOP symmetry op xyz": the file ended before the operation list
  kTooManyAtoms,       // "STOP too many atoms": the site table or the cell is full
  kTooManyOperations,  // "STOP too many symmetry operations"
  kNoCellFound,        // "no _cell_length_a found" on standard output
  kEndOfFile,          // a plain read met the end of the input ("End of file")
  kBadValue,           // a plain read met a value it cannot read
  kCommandLine,        // the command line was refused; nothing was converted
  kOutputRefused,      // the caller would not write where the output was to go; not converted
  kOpenFailed,         // the input could not be opened
  kReadFailed,         // a read of the input failed (not its end)
  kWriteFailed,        // standard output could not be written
};

// The ending a reason belongs to.
Ending ending_of(StopReason reason);
// The text of a stop with text ("no ABC", ...); empty for the reasons that are no such stop.
std::string_view stop_text(StopReason reason);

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
  StopReason stop = StopReason::kNone;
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
  // `text` is the diagnostic of a failed run; a stop's text comes from its reason.
  RunEnd(StopReason reason, std::string text, int open_error = 0)
      : reason_(reason), text_(std::move(text)), open_error_(open_error) {}
  RunOutcome outcome() const;

 private:
  StopReason reason_;
  std::string text_;
  int open_error_;
};

// "STOP ", the reason's text and a line feed on standard error; exit status 0.
[[noreturn]] void stop_with_text(StopReason reason);
// A normal end after "no _cell_length_a found" on standard output; exit status 0.
[[noreturn]] void quiet_end();
// The diagnostic on one line of standard error; exit status 2.
[[noreturn]] void runtime_error_end(StopReason reason, std::string diagnostic);
// The run-time error end of an input that cannot be opened, keeping the system's error number.
[[noreturn]] void open_error_end(int error, std::string reason);

}  // namespace lf

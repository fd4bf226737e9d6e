#pragma once
// --fix: a file whose conversion differs from the full reading of it is converted instead from
// the plain form latticefiller-normalize writes of its structure. Where gemmi's headers were
// not found the batch is built without it and refuses --fix.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/conversion_state.hpp"
#include "run/run_end.hpp"

namespace lf::batch {

// Whether this build can fix conversions.
bool conversion_fix_available();

struct FixAttempt {
  bool fixable = false;
  std::string text;  // the normalized text, its first line the batch's marker
  std::vector<std::string> warnings;
  std::string reason;  // why the file cannot be fixed
  // The conversion of the text: its standard output, how it ended and the time it took.
  std::string output;
  RunOutcome run;
  std::int64_t microseconds = 0;
};

// One worker's fixes, with a full reading kept from file to file.
class ConversionFix {
 public:
  ConversionFix();
  ~ConversionFix();
  ConversionFix(const ConversionFix&) = delete;
  ConversionFix& operator=(const ConversionFix&) = delete;

  // The normalized text of the data block `block` (empty: the file's only structure) of the
  // file `bytes`, and its conversion (in trace mode with `trace`), made on `record`. It is
  // fixable only when that conversion runs to its end and agrees with the text's full reading.
  FixAttempt attempt(std::string_view bytes, const std::string& block, bool trace,
                     ConversionState& record);

 private:
  struct Workspace;
  std::unique_ptr<Workspace> space_;
};

}  // namespace lf::batch

#pragma once
// --fix: the batch's use of the one rule that decides how a file is fixed (lf::fix), and the
// conversion of the text it decides on into the file's output. Where gemmi's headers were not
// found the batch is built without it and refuses --fix.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"
#include "pipeline/conversion_check.hpp"

namespace lf::batch {

// Whether this build can fix conversions.
bool conversion_fix_available();

// Whether a fix column an earlier batch wrote says that what stands agrees in full.
bool fix_column_agrees(std::string_view column);

struct FixAttempt {
  std::string summary;  // the fix column: "as-is", "fixed (...)" or "not fixable: ..."
  bool fixed = false;
  // The conversion that stands (as it is, or fixed) agrees with the full reading in every
  // respect: nothing remains.
  bool agrees = false;
  // The same, but for the file holding several structures (each then converted on its own).
  bool agrees_but_for_blocks = false;
  std::string text;  // fixed: the normalized text, after the header it was asked for
  // Fixed: the conversion of the text, its standard output, how it ended and the time it took.
  std::string output;
  RunOutcome run;
  std::int64_t microseconds = 0;
};

// For the file just checked by `check`, whose own conversion ended with `run`: as it is, or
// fixed from its normalized text (`header`, such as the batch's marker line, then the plain
// form; converted on `record`, in trace mode with `trace`), or why not.
FixAttempt fix_conversion(ConversionCheck& check, const RunOutcome& run, bool trace,
                          RunRecord& record, std::string_view header);

// One structure of a file of several, converted from its own normalized text.
struct StructureAttempt {
  std::string block;
  FixAttempt attempt;
};

// With the file just checked by `check` holding several structures: each of them from its
// normalized text, in file order (none for a file of one structure).
std::vector<StructureAttempt> fix_each_structure(ConversionCheck& check, bool trace,
                                                 RunRecord& record, std::string_view header);

}  // namespace lf::batch

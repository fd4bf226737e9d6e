#pragma once
// The fix of a conversion: a file whose conversion differs from the full reading of it, or
// ends before its end line, is converted instead from the plain form the normalizer writes of
// the structure the full reader read, when that plain form itself converts to its end and
// agrees with its full reading. Any caller (the batch, the Python module) decides with this,
// so that a file is fixed the same way everywhere.
#include <string>
#include <string_view>
#include <vector>

#include "check/check_conversion.hpp"
#include "check/difference.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"
#include "normalize/normalize.hpp"

namespace lf::fix {

enum class FixVerdict { kAsIs, kFixed, kNotFixable };

struct Fix {
  FixVerdict verdict = FixVerdict::kAsIs;
  // What was wrong with the conversion of the file as it is: the categories in which it
  // differs from the full reading, else how it ended ("stopped: STOP symmetry op xyz").
  std::string wrong;
  std::string text;  // fixed: the text to convert instead (header, then plain form)
  std::vector<std::string> warnings;  // fixed: the normalizer's warnings
  std::string reason;                 // not fixable: why
  // As it is or fixed: what the check still finds in the conversion that stands (the file's,
  // or its normalized text's), such as atoms that stand too close or several structures:
  // findings about the file that no rewriting changes. Empty when that conversion agrees with
  // the full reading in every respect.
  std::vector<check::Difference> remains;
};

// The conversion that stands agrees with the full reading in every respect: "as-is" or
// "fixed (...)" with nothing that remains.
bool fully_agrees(const Fix& fix);
// The same but for the finding that the file holds several structures, which converting each
// of them settles.
bool agrees_but_for_blocks(const Fix& fix);

// The file converts right as it is: its conversion agrees with the full reading and runs to
// its end line.
bool converts_as_is(const check::FileCheck& check, const RunOutcome& run);

// For a file whose own conversion ended with `run` and was checked, as `check`, against the
// full reading now in `space` (from the file's `bytes`): as it is, or the plain form of the
// block that was read in full, or why there is none. The plain form is tried on `record` and
// checked with `space`, so both hold its conversion afterwards (without its nearest distances).
// `header` (such as a comment line that marks the caller's files) is put in front of the plain
// form, and is part of what is tried.
Fix decide_fix(std::string_view bytes, const check::FileCheck& check, const RunOutcome& run,
               RunRecord& record, check::CheckWorkspace& space, std::string_view header = {});

// The fix from the plain form `normalized` of a structure (or the normalizer's refusal), which
// mends `wrong`: tried on `record` and checked with `space`, as decide_fix tries it.
Fix fix_from_plain_form(normalize::BlockResult normalized, std::string wrong, RunRecord& record,
                        check::CheckWorkspace& space, std::string_view header);

// One structure of a file of several, and its fix from its own plain form.
struct StructureFix {
  std::string block;
  Fix fix;  // fixed, mending "blocks", when the structure's plain form converts right
};

// Each structure of the file whose full reading is in `space`, when it holds several (else
// none), in file order: the converter reads only the first of them, so each is converted from
// its plain form instead. Tried on `record` and checked with `space`, so both hold the last one
// afterwards.
std::vector<StructureFix> fix_each_structure(check::CheckWorkspace& space, RunRecord& record,
                                             std::string_view header = {});

// "as-is", "fixed (WRONG)" with "; warning: W" for each warning, then "; remains: CATEGORY:
// EVIDENCE" for each category that remains (its first evidence); or "not fixable: REASON": the
// words of summaries.
std::string fix_summary(const Fix& fix);

// Whether a summary made by fix_summary says that what stands agrees in full (as fully_agrees
// says of the fix): for a resumed batch, which has only the words of an earlier row.
bool summary_agrees(std::string_view summary);

}  // namespace lf::fix

#pragma once
// What became of one input of a batch: one row of the summary.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/difference.hpp"
#include "core/run/run_end.hpp"
#include "pipeline/failure.hpp"

namespace lf::batch {

enum class Disposition {
  kConverted,  // converted (or tried to be): the run's outcome says how it ended
  kSkipped,    // its output, of a run that completed, was newer than the input and was kept
  kNotRun,     // the batch stopped before it came to this input
};

struct FileResult {
  std::string path;
  Disposition disposition = Disposition::kConverted;
  // As the single-file run of the input ends; an input the batch could not take, or whose
  // output could not be written, is a failed run with the reason as its standard error.
  RunOutcome run;
  bool read = false;           // the conversion read the input: its counts mean something
  bool output_failed = false;  // the output could not be written, or was refused
  std::string output;          // the output this batch wrote or kept; empty for none
  std::int64_t microseconds = 0;
  // With --check: the verdict, and its column text ("agrees", or the categories in which the
  // conversion differs from a full reading of the file); none and empty for an input that was
  // not converted.
  std::optional<check::Verdict> verdict;
  std::string check;
  // With --fix: "as-is", "fixed (CATEGORIES)" or "not fixable: REASON"; empty for an input
  // that was not converted. A fixed file's run, counts and output are those of its normalized
  // text.
  std::string fix;
  bool fixed = false;
  bool fix_agrees = false;  // with --fix: what stands agrees with the full reading in full
  // With --report: the first line of the check's evidence (empty when it agrees or was not
  // made) and the drawing of the conversion (a JSON record for the page; empty for none).
  std::string evidence;
  std::string drawing;
  // With --fix, for a file of several structures: a row for each of them, converted from its
  // own normalized text to an output of its own, after the file's row.
  std::vector<FileResult> structures;
};

// The outcome column: how the input's run ended, or that it was not run.
enum class Outcome { kComplete, kStopped, kNoStructure, kFailed, kNotRun };
inline constexpr std::array kOutcomes = {Outcome::kComplete, Outcome::kStopped,
                                         Outcome::kNoStructure, Outcome::kFailed, Outcome::kNotRun};

Outcome outcome_of(const FileResult& result);
// The name of a run's ending for the ones that ran ("complete", "stopped", "no-structure",
// "failed"), and "not-run".
std::string_view outcome_name(Outcome outcome);
std::string_view outcome_name(const FileResult& result);
// "converted", "skipped", or empty for an input not run.
std::string_view disposition_name(Disposition disposition);
// With --check: the conversion differs from the full reading; with --fix: the conversion that
// stands (as it is or fixed) does not agree with it in every respect.
bool check_differs(const FileResult& result);

// The output is not written, for `reason`: a failed run, told like one.
void refuse_output(const std::string& reason, FileResult& result);

// A failed run with the reason on standard error and exit status 2, as the single-file run
// reports an input it cannot open; nothing of the input was read.
RunOutcome failed_run(const Failure& failure, StopReason stop = StopReason::kOpenFailed);

}  // namespace lf::batch

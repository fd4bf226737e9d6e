#pragma once
// What became of one input of a batch: one row of the summary.
#include <cstdint>
#include <string>
#include <string_view>

#include "run/run_end.hpp"

namespace lf::batch {

enum class Disposition {
  kConverted,  // converted (or tried to be): the run's outcome says how it ended
  kSkipped,    // its output was newer than the input, so it was not converted again
};

struct FileResult {
  std::string path;
  Disposition disposition = Disposition::kConverted;
  // As the single-file run of the input ends; an input the batch could not take, or whose
  // output could not be written, is a failed run with the reason as its standard error.
  RunOutcome run;
  bool output_failed = false;  // the conversion ran but its output could not be written
  std::int64_t microseconds = 0;
  // With --check: "agrees", or the categories in which the conversion differs from a full
  // reading of the file; empty for an input that was not converted.
  std::string check;
};

// "complete", "stopped", "no-structure", "failed" or "skipped".
std::string_view outcome_name(const FileResult& result);

// A failed run with `reason` on standard error and exit status 2, as the single-file run
// reports an input it cannot open.
RunOutcome failed_run(const std::string& reason);

}  // namespace lf::batch

#pragma once
// A whole batch: find the inputs, convert them on worker threads, write the summary.
#include <string>

#include "pipeline/batch_settings.hpp"

namespace lf::batch {

inline constexpr int kAllComplete = 0;
// Some input did not run to its end line, or (with --check) differs from the full reading.
inline constexpr int kSomeNotComplete = 1;
// The batch cannot start, an output or the summary cannot be written or was refused, or memory
// ran out.
inline constexpr int kUsageOrOutputError = 2;

inline constexpr const char* kDefaultSummaryName = "latticefiller-summary.tsv";

// Runs the batch and returns the process's exit status: one of the above, or 128 plus the
// signal's number when a signal stopped it.
int run_batch(const BatchSettings& settings);

}  // namespace lf::batch

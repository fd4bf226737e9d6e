#pragma once
// A whole batch: find the inputs, convert them on worker threads, write the summary.
#include <string>

#include "batch/batch_settings.hpp"

namespace lf::batch {

inline constexpr int kAllComplete = 0;
inline constexpr int kSomeNotComplete = 1;
inline constexpr int kUsageOrOutputError = 2;

inline constexpr const char* kDefaultSummaryName = "latticefiller-summary.tsv";

// Runs the batch and returns the process's exit status: 0 when every converted input ran to
// its end line, 1 when some did not, 2 when the batch cannot start or an output cannot be
// written, 128 plus the signal's number when a signal stopped it.
int run_batch(const BatchSettings& settings);

}  // namespace lf::batch

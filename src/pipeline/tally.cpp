/*
 * Workers add each finished input to relaxed atomic counters, while a reader copies them into a
 * plain snapshot without a lock.
 */
#include "pipeline/tally.hpp"

namespace lf::batch {
std::size_t TallyCounts::done() const {
  // The skipped and failure counts stay out of the sum, since add() already counted those inputs
  // under an outcome.
  std::size_t total = 0;
  for (std::size_t n : by_outcome) total += n;
  return total;
}

std::size_t TallyCounts::not_complete() const {
  return of(Outcome::kStopped) + of(Outcome::kNoStructure) + of(Outcome::kFailed);
}

void Tally::add(const FileResult& result) {
  constexpr auto relaxed = std::memory_order_relaxed;
  by_outcome_[static_cast<std::size_t>(outcome_of(result))].fetch_add(1, relaxed);
  if (result.disposition == Disposition::kSkipped) skipped_.fetch_add(1, relaxed);
  if (result.output_failed) output_failures_.fetch_add(1, relaxed);
  if (check_differs(result)) check_differs_.fetch_add(1, relaxed);
}

TallyCounts Tally::counts() const {
  // Each load stands alone: a snapshot taken during an add() may show the outcome but not yet its
  // skip or failure.
  constexpr auto relaxed = std::memory_order_relaxed;
  TallyCounts counts;
  for (std::size_t k = 0; k < kOutcomeKinds; ++k)
    counts.by_outcome[k] = by_outcome_[k].load(relaxed);
  counts.skipped = skipped_.load(relaxed);
  counts.output_failures = output_failures_.load(relaxed);
  counts.check_differs = check_differs_.load(relaxed);
  return counts;
}

}  // namespace lf::batch

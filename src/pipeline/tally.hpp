#pragma once
// Counts of finished inputs by outcome, updated by the workers and read by the progress line.
#include <array>
#include <atomic>
#include <cstddef>
#include <string>

#include "pipeline/file_result.hpp"

namespace lf::batch {

inline constexpr std::size_t kOutcomeKinds = kOutcomes.size();

struct TallyCounts {
  std::array<std::size_t, kOutcomeKinds> by_outcome{};  // in the order of kOutcomes
  std::size_t skipped = 0;          // of the complete ones: kept from an earlier run
  std::size_t output_failures = 0;  // outputs that could not be written or were refused
  std::size_t check_differs = 0;    // with --check: conversions that differ

  std::size_t of(Outcome outcome) const { return by_outcome[static_cast<std::size_t>(outcome)]; }
  std::size_t done() const;
  // Inputs that were run and did not run to the end line.
  std::size_t not_complete() const;
};

class Tally {
 public:
  void add(const FileResult& result);
  TallyCounts counts() const;

 private:
  std::array<std::atomic<std::size_t>, kOutcomeKinds> by_outcome_{};
  std::atomic<std::size_t> skipped_{0};
  std::atomic<std::size_t> output_failures_{0};
  std::atomic<std::size_t> check_differs_{0};
};

}  // namespace lf::batch

#pragma once
// The progress line on a terminal and the closing totals line.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "pipeline/tally.hpp"

namespace lf::batch {

// "120/1000 files  950/s  0:01 left  complete 100  stopped 15 ..." (the counts by outcome that
// are not zero), cut to fit in `width` columns less one, so that it never wraps.
std::string progress_line(const TallyCounts& counts, std::size_t total, double seconds,
                          std::size_t width);

// "1000 files in 1.05 s (952 files/s): complete 900, stopped 80, ...", and what else the
// batch has to say of itself: outputs it could not write, checks that differ, how it was
// stopped (`stop_cause`, as interrupt.hpp gives it).
std::string totals_line(const TallyCounts& counts, double seconds, const std::string& stop_cause);

// "1 file", "2 files".
std::string files(std::size_t count);

// The width of the terminal on standard error, or 80 when it does not say.
std::size_t terminal_width();

// Redraws the progress line on standard error a few times a second while the batch runs.
class ProgressDisplay {
 public:
  ProgressDisplay(const Tally& tally, std::size_t total);
  ~ProgressDisplay() { stop(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // Stops redrawing and clears the line.
  void stop();

 private:
  void redraw_until_stopped();

  const Tally& tally_;
  std::size_t total_;
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lf::batch

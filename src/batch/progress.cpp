/*
 * Formats the counts of a batch into a live progress line and a final totals line, and keeps the
 * live line up to date on standard error. A thread of the display's own wakes at each interval,
 * reads the shared tally and redraws the line in place. stop() sets a flag under the mutex, wakes
 * that thread, joins it and only then erases the line, so no redraw can follow the erasure.
 */
#include "batch/progress.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace lf::batch {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

std::string clock_time(double seconds) {
  // Rounded before the format is chosen: 3599.6 s becomes 3600 and prints as "1:00:00", not
  // "59:60".
  long whole = std::lround(seconds);
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

double rate(std::size_t files, double seconds) {
  return seconds > 0 ? files / seconds : 0.0;
}

void write_to_standard_error(const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t done = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
    // Progress is not worth failing a batch for, so the rest of the text is dropped on an error.
    if (done <= 0) return;
    written += static_cast<std::size_t>(done);
  }
}

}  // namespace

std::string progress_line(const TallyCounts& counts, std::size_t total, double seconds) {
  const std::size_t done = counts.done();
  const double per_second = rate(done, seconds);
  std::string line = std::to_string(done) + "/" + std::to_string(total) + " files  " +
                     std::to_string(std::lround(per_second)) + " files/s  ";
  // With 300 of 1200 files done in 60 s the rate is 5 files/s, leaving 900 / 5 = 180 s, "3:00".
  // The rate is zero until a file is done, hence the placeholder.
  line += per_second > 0 ? clock_time((total - done) / per_second) : std::string("-:--");
  line += " left ";
  for (std::size_t k = 0; k < kOutcomeKinds; ++k)
    line += std::string(" ") + kOutcomeNames[k] + " " + std::to_string(counts.by_outcome[k]);
  return line;
}

std::string totals_line(const TallyCounts& counts, double seconds, int stop_signal) {
  char timing[96];
  std::snprintf(timing, sizeof timing, " files in %.2f s (%.0f files/s):", seconds,
                rate(counts.done(), seconds));
  std::string line = std::to_string(counts.done()) + timing;
  for (std::size_t k = 0; k < kOutcomeKinds; ++k)
    line += std::string(k == 0 ? " " : ", ") + kOutcomeNames[k] + " " +
            std::to_string(counts.by_outcome[k]);
  if (counts.output_failures > 0)
    line += "; " + std::to_string(counts.output_failures) + " outputs could not be written";
  if (stop_signal != 0) line += "; stopped by signal " + std::to_string(stop_signal);
  return line;
}

ProgressDisplay::ProgressDisplay(const Tally& tally, std::size_t total)
    : tally_(tally), total_(total), start_(std::chrono::steady_clock::now()) {
  thread_ = std::thread([this] { redraw_until_stopped(); });
}

void ProgressDisplay::stop() {
  if (!thread_.joinable()) return;
  {
    // Without the lock the flag could change between the thread's test of it and its wait, and the
    // wake-up would be lost.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  write_to_standard_error("\r\033[K");
}

void ProgressDisplay::redraw_until_stopped() {
  std::unique_lock lock(mutex_);
  // The wait comes first, so a batch that stops within the first interval draws nothing.
  while (!wake_.wait_for(lock, kRedrawInterval, [this] { return stopping_; })) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string line = "\r";
    line += progress_line(tally_.counts(), total_, seconds);
    // Erases what a longer previous line left to the right.
    line += "\033[K";
    write_to_standard_error(line);
  }
}

}  // namespace lf::batch

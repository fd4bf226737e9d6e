/*
 * Formats the counts of a tally as a live line and as a closing line, and runs the thread that
 * redraws the live one. The thread starts in the constructor of ProgressDisplay and reads the
 * tally at each redraw, so the tally must outlive the display. stop ends the thread through a flag
 * under the mutex, and the destructor calls it too.
 */
#include "pipeline/progress.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace lf::batch {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

std::string clock_time(double seconds) {
  // Rounding to whole seconds comes before the split, so 59.6 gives "1:00" and not "0:60"; 3725
  // gives "1:02:05".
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
    // An error ends the attempt and the rest of the text is dropped: a lost redraw must not
    // disturb the batch.
    if (done <= 0) return;
    written += static_cast<std::size_t>(done);
  }
}

}  // namespace

std::string files(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

std::size_t terminal_width() {
  struct winsize size = {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string progress_line(const TallyCounts& counts, std::size_t total, double seconds,
                          std::size_t width) {
  const std::size_t done = counts.done();
  const double per_second = rate(done, seconds);
  std::string line = std::to_string(done) + "/" + files(total) + "  " +
                     std::to_string(std::lround(per_second)) + "/s  ";
  // The time left assumes the average rate so far: 200 of 1000 files in 10 s is 20/s, so 800 more
  // take "0:40". The difference is unsigned, so done must not exceed total. With no rate yet there
  // is nothing to divide by, and dashes stand in.
  line += per_second > 0 ? clock_time((total - done) / per_second) : std::string("-:--");
  line += " left";
  for (const Outcome outcome : kOutcomes) {
    const bool complete = outcome == Outcome::kComplete;
    // The complete count is shown even at zero; other outcomes appear once they have a file.
    if (!complete && counts.of(outcome) == 0) continue;
    line += "  ";
    line += outcome_name(outcome);
    line += ' ';
    line += std::to_string(counts.of(outcome));
    if (complete && counts.skipped > 0) line += " (" + std::to_string(counts.skipped) + " skipped)";
  }
  // The last column is left free: a terminal that wraps there would move to the next line.
  if (width > 0 && line.size() > width - 1) line.resize(width - 1);
  return line;
}

std::string totals_line(const TallyCounts& counts, double seconds, const std::string& stop_cause) {
  char timing[96];
  std::snprintf(timing, sizeof timing, " in %.2f s (%.0f files/s):", seconds,
                rate(counts.done(), seconds));
  std::string line = files(counts.done()) + timing;
  for (const Outcome outcome : kOutcomes) {
    const bool complete = outcome == Outcome::kComplete;
    // not-run: only in a stopped batch
    if (outcome == Outcome::kNotRun && counts.of(outcome) == 0) continue;
    // The space follows the colon of the timing text, so the line reads properly when the complete
    // outcome comes first in kOutcomes.
    line += complete ? " " : ", ";
    line += outcome_name(outcome);
    line += ' ';
    line += std::to_string(counts.of(outcome));
    if (complete && counts.skipped > 0) line += " (" + std::to_string(counts.skipped) + " skipped)";
  }
  if (counts.output_failures > 0)
    line += "; " + std::to_string(counts.output_failures) +
            (counts.output_failures == 1 ? " output" : " outputs") +
            " not written (refused or failed)";
  if (counts.check_differs > 0)
    line += "; " + std::to_string(counts.check_differs) + " differ from the full reading";
  if (!stop_cause.empty()) line += "; stopped by " + stop_cause;
  return line;
}

ProgressDisplay::ProgressDisplay(const Tally& tally, std::size_t total)
    : tally_(tally), total_(total), start_(std::chrono::steady_clock::now()) {
  // Started in the body, when the members that the thread uses are all initialized.
  thread_ = std::thread([this] { redraw_until_stopped(); });
}

void ProgressDisplay::stop() {
  // A second call finds the thread already joined and does nothing, so the destructor may follow
  // an explicit stop.
  if (!thread_.joinable()) return;
  {
    // Setting the flag under the mutex keeps the wake-up from falling between the thread's check
    // of the flag and its sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // Only after the join, or a last redraw could put the line back after it was cleared.
  write_to_standard_error("\r\033[K");
}

void ProgressDisplay::redraw_until_stopped() {
  std::unique_lock lock(mutex_);
  // A timeout returns false and leads to a redraw; a true result means stopping. The first line
  // appears after one full interval, so a batch shorter than that draws none.
  while (!wake_.wait_for(lock, kRedrawInterval, [this] { return stopping_; })) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string line = "\r";
    line += progress_line(tally_.counts(), total_, seconds, terminal_width());
    // Erases to the end of the line, where a longer previous text would otherwise show.
    line += "\033[K";
    write_to_standard_error(line);
  }
}

}  // namespace lf::batch

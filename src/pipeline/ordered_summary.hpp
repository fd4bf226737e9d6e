#pragma once
// Writes the summary rows in the order of the input list while the workers finish inputs in
// whatever order. Rows that finish early wait in a window of bounded size, so memory does not
// grow with the number of inputs; a worker whose next input lies beyond the window waits.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "pipeline/summary_file.hpp"

namespace lf::batch {

class OrderedSummary {
 public:
  static constexpr std::size_t kWindow = 4096;

  // Opens the summary (summary_file.hpp says how each kind of path is written) and writes the
  // header row (with its line feed).
  bool open(const std::string& path, const std::string& header, std::string& problem);
  // Waits until the row of input `position` fits in the window.
  void wait_for_room(std::size_t position);
  // Hands over the row (with its line feed) of input `position`.
  void deliver(std::size_t position, std::string row);
  // Writes what is left and ends the summary; the rows delivered must be those of positions
  // 0, 1, ... without gaps.
  bool finish(std::string& problem);
  // A row could not be made (no memory even for that): the summary cannot be completed, so
  // nobody waits for it any more and finishing it fails.
  void give_up() noexcept;
  const SummaryFile& file() const { return file_; }

 private:
  void append(const std::string& row);
  void write_out();

  std::mutex mutex_;
  std::condition_variable room_;
  bool broken_ = false;
  std::size_t next_ = 0;                      // the position whose row is written next
  std::map<std::size_t, std::string> early_;  // rows that finished before it
  std::string buffer_;
  SummaryFile file_;
};

}  // namespace lf::batch

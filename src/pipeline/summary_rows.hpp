#pragma once
// The summary's rows, written in the order of the input list: the one worker pool hands the
// results out in that order, so each row is appended as it comes, through a buffer of bounded
// size, and memory does not grow with the number of inputs.
#include <string>

#include "pipeline/summary_file.hpp"

namespace lf::batch {

class SummaryRows {
 public:
  // Opens the summary (summary_file.hpp says how each kind of path is written) and writes the
  // header row (with its line feed).
  bool open(const std::string& path, const std::string& header, std::string& problem);
  // Appends the rows (each with its line feed) of the next input.
  void append(const std::string& rows);
  // Writes what is left and ends the summary.
  bool finish(std::string& problem);
  // A row could not be made (no memory even for that): the summary cannot be completed, and
  // finishing it fails.
  void give_up() noexcept { broken_ = true; }
  const SummaryFile& file() const { return file_; }

 private:
  void write_out();

  bool broken_ = false;
  std::string buffer_;
  SummaryFile file_;
};

}  // namespace lf::batch

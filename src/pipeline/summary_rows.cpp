/*
 * Gathers the header and rows in memory and hands them to the summary's sink in blocks of at least
 * 64 KiB, with a last write of whatever remains at the finish.
 */
#include "pipeline/summary_rows.hpp"

namespace lf::batch {
namespace {

constexpr std::size_t kWriteSize = 1 << 16;

}  // namespace

bool SummaryRows::open(const std::string& path, const std::string& header, std::string& problem) {
  if (!file_.open(path, problem)) return false;
  buffer_ = header;
  return true;
}

void SummaryRows::append(const std::string& rows) {
  if (broken_) return;
  buffer_ += rows;
  // Checked after the whole append, so a block may exceed 65536 bytes.
  if (buffer_.size() >= kWriteSize) write_out();
}

bool SummaryRows::finish(std::string& problem) {
  if (broken_) {
    file_.abandon();
    problem = "The summary could not be completed: out of memory";
    return false;
  }
  write_out();
  return file_.finish(problem);
}

void SummaryRows::write_out() {
  file_.sink().write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace lf::batch

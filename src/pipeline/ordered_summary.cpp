/*
 * Puts rows that arrive from many threads into one stream in position order. The row at next_ goes
 * to the buffer at once and brings along the waiting rows that follow on from it; an earlier
 * arrival waits in early_. open and finish take no lock, so they belong before the first and after
 * the last call of a worker.
 */
#include "pipeline/ordered_summary.hpp"

namespace lf::batch {
namespace {

constexpr std::size_t kWriteSize = 1 << 16;

}  // namespace

bool OrderedSummary::open(const std::string& path, const std::string& header,
                          std::string& problem) {
  if (!file_.open(path, problem)) return false;
  buffer_ = header;
  return true;
}

void OrderedSummary::wait_for_room(std::size_t position) {
  std::unique_lock lock(mutex_);
  // The row at next_ itself always fits, so its worker never blocks here and the window can move
  // on.
  room_.wait(lock, [&] { return broken_ || position < next_ + kWindow; });
}

void OrderedSummary::deliver(std::size_t position, std::string row) {
  {
    std::lock_guard lock(mutex_);
    if (broken_) return;
    if (position != next_) {
      early_.emplace(position, std::move(row));
      return;
    }
    append(row);
    ++next_;
    // With next_ at 5 and rows 6, 7 and 9 waiting, row 5 brings out 6 and 7 and leaves next_ at 8.
    for (auto it = early_.begin(); it != early_.end() && it->first == next_; ++next_) {
      append(it->second);
      it = early_.erase(it);
    }
  }
  room_.notify_all();
}

void OrderedSummary::give_up() noexcept {
  {
    std::lock_guard lock(mutex_);
    broken_ = true;
  }
  room_.notify_all();
}

bool OrderedSummary::finish(std::string& problem) {
  if (broken_) {
    file_.abandon();
    problem = "The summary could not be completed: out of memory";
    return false;
  }
  write_out();
  return file_.finish(problem);
}

void OrderedSummary::append(const std::string& row) {
  buffer_ += row;
  if (buffer_.size() >= kWriteSize) write_out();
}

void OrderedSummary::write_out() {
  file_.sink().write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace lf::batch

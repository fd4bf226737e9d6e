#include "ordered_conversions.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/text_in/read_interruption.hpp"

namespace lf::python {
namespace {

// How many files each worker may be ahead of the consumer.
constexpr std::size_t kAheadPerWorker = 16;
// How long the reading thread waits for a result before it lets Python's signal handlers run.
constexpr std::chrono::milliseconds kSignalCheckInterval{50};

// File jobs kept from one call to the next: a run record's memory costs the first run on it
// about as much as a few small conversions, so a worker takes a job that served before when
// there is one.
class JobPool {
 public:
  std::unique_ptr<batch::FileJob> take() {
    std::lock_guard lock(mutex_);
    if (kept_.empty()) return nullptr;
    std::unique_ptr<batch::FileJob> job = std::move(kept_.back());
    kept_.pop_back();
    return job;
  }
  void give_back(std::unique_ptr<batch::FileJob> job) {
    if (!job) return;
    std::lock_guard lock(mutex_);
    kept_.push_back(std::move(job));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<batch::FileJob>> kept_;
};

JobPool& job_pool() {
  static JobPool* pool = new JobPool;  // never destroyed: workers may outlive statics
  return *pool;
}

}  // namespace

OrderedConversions::OrderedConversions(std::vector<std::string> paths, ManySettings settings)
    : paths_(std::move(paths)),
      settings_(settings),
      slots_(std::max<std::size_t>(1, settings.jobs) * kAheadPerWorker) {
  // The consumer converts too, so jobs - 1 workers make `jobs` converters.
  const std::size_t workers = std::min<std::size_t>(std::max(1u, settings.jobs) - 1, paths_.size());
  workers_.reserve(workers);
  try {
    for (std::size_t w = 0; w < workers; ++w) workers_.emplace_back([this] { work(); });
  } catch (...) {
    stop_workers();
    throw;
  }
}

OrderedConversions::~OrderedConversions() {
  stop_workers();
  job_pool().give_back(std::move(consumer_.job));
}

void OrderedConversions::stop_workers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  freed_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

std::optional<std::size_t> OrderedConversions::take_unclaimed() {
  if (stopping_ || next_to_claim_ >= paths_.size() ||
      next_to_claim_ >= next_to_hand_out_ + slots_.size())
    return std::nullopt;
  return next_to_claim_++;
}

void OrderedConversions::convert_into_slot(std::size_t index, Converter& converter) {
  std::optional<ConvertedFile> converted;
  std::exception_ptr failure;
  try {
    if (!converter.job) converter.job = job_pool().take();
    if (!converter.job) converter.job = std::make_unique<batch::FileJob>();
    converted = convert_file_as_asked(paths_[index], settings_.file, *converter.job);
  } catch (...) {
    failure = std::current_exception();
  }
  bool wake_consumer = false;
  {
    std::lock_guard lock(mutex_);
    Slot& filled = slot(index);
    filled.converted = std::move(converted);
    filled.failure = failure;
    filled.done = true;
    wake_consumer = consumer_waiting_ && index == next_to_hand_out_;
  }
  if (wake_consumer) finished_.notify_one();
}

void OrderedConversions::work() {
  Converter converter;
  for (;;) {
    std::optional<std::size_t> index;
    {
      std::unique_lock lock(mutex_);
      while (!(index = take_unclaimed()) && !stopping_ && next_to_claim_ < paths_.size()) {
        ++workers_waiting_;
        freed_.wait(lock);
        --workers_waiting_;
      }
    }
    if (!index) break;
    convert_into_slot(*index, converter);
  }
  job_pool().give_back(std::move(converter.job));
}

std::optional<ConvertedFile> OrderedConversions::next() {
  std::unique_lock lock(mutex_);
  if (next_to_hand_out_ >= paths_.size()) return std::nullopt;
  Slot& ready = slot(next_to_hand_out_);
  while (!ready.done) {
    if (const std::optional<std::size_t> index = take_unclaimed()) {
      lock.unlock();
      convert_into_slot(*index, consumer_);
      lock.lock();
      continue;
    }
    consumer_waiting_ = true;
    // The wait is cut into short ones, between which Python's signal handlers may stop it.
    while (!finished_.wait_for(lock, kSignalCheckInterval, [&ready] { return ready.done; })) {
      lock.unlock();
      try {
        while_waiting();
      } catch (...) {
        lock.lock();
        consumer_waiting_ = false;
        throw;
      }
      lock.lock();
    }
    consumer_waiting_ = false;
  }
  std::optional<ConvertedFile> converted = std::move(ready.converted);
  const std::exception_ptr failure = ready.failure;
  ready = Slot{};
  ++next_to_hand_out_;
  const bool wake_workers = workers_waiting_ > 0;
  lock.unlock();
  if (wake_workers) freed_.notify_all();
  if (failure) std::rethrow_exception(failure);
  return converted;
}

}  // namespace lf::python

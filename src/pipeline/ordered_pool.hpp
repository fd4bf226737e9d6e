#pragma once
// The one worker pool of the batch and the Python module: items 0, 1, ... done `jobs` at a time
// and handed out in their order. The thread that asks for the next result is one of the `jobs`
// workers: while its result is not ready it does an item that no one has taken yet, and it waits
// only when there is none. The other jobs - 1 workers are threads of their own. Each worker
// keeps what it makes with `make_worker` (a run record, a file job) for all its items. Workers
// run ahead of the one who asks by a bounded number of items, so a long list never holds all its
// results at once; a worker that finds that window full sleeps until half of it is free again.
//
// The threads are new ones by default, joined when the pool stops; a process that makes pools
// again and again may lend threads it keeps instead (`StartThread`), which the pool waits for
// in the same way.
//
// A caller that can be interrupted (an interpreter whose Ctrl-C must work) has its thread's
// interruption check asked while it waits, in short steps; once the pool stops, the reads of its
// own threads end at their next check, so that a read without end (/dev/zero) does not hold the
// pool's end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/text_in/read_interruption.hpp"

namespace lf::batch {

// The stop flag of the pool whose thread this is, read by that thread's reads.
inline thread_local const std::atomic<bool>* pool_stop_flag = nullptr;

inline bool pool_thread_must_stop() {
  return pool_stop_flag != nullptr && pool_stop_flag->load(std::memory_order_relaxed);
}

// Runs `work` on a thread other than the caller's and gives what is ready once `work` has
// returned. Throws std::system_error (or std::bad_alloc) when no thread can be had.
using StartThread = std::function<std::future<void>(std::function<void()> work)>;

// A new thread for `work`, joined once its future is waited for.
inline std::future<void> start_new_thread(std::function<void()> work) {
  return std::async(std::launch::async, std::move(work));
}

template <typename Result>
class OrderedPool {
 public:
  // One worker's way of doing item `index`, holding whatever it keeps from item to item.
  using Worker = std::function<Result(std::size_t index)>;
  // Makes a worker; on a thread of its own, a worker that cannot be made (it throws) does no
  // items, and the others do them.
  using MakeWorker = std::function<Worker()>;

  // How many items each worker may be ahead of the one who asks.
  static constexpr std::size_t kAheadPerWorker = 16;

  // Starts the threads at once, with `start_thread`. The caller's own worker is `own`, made by
  // the caller; without it, the caller's first next() makes one.
  OrderedPool(std::size_t items, unsigned jobs, MakeWorker make_worker, Worker own = {},
              const StartThread& start_thread = start_new_thread)
      : items_(items),
        make_worker_(std::move(make_worker)),
        own_worker_(std::move(own)),
        slots_(window_of(std::max<std::size_t>(1, jobs) * kAheadPerWorker)) {
    const std::size_t threads = std::min<std::size_t>(std::max(1u, jobs) - 1, items_);
    threads_.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
      try {
        threads_.push_back(start_thread([this] { work_on_thread(); }));
      } catch (const std::system_error& error) {
        refusal_ = error.code().message();
        break;
      } catch (const std::bad_alloc&) {
        refusal_ = "out of memory";
        break;
      }
    }
  }
  // Stops the workers after the items they are doing, and waits for them.
  ~OrderedPool() {
    stop();
    keep_window(std::move(slots_));
  }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // The next item's result in order, doing items on the calling thread while it is not ready;
  // nothing after the last. What a worker threw in an item is thrown here, in its place; what
  // making the caller's own worker throws is thrown at once.
  std::optional<Result> next() {
    if (!own_worker_) own_worker_ = make_worker_();
    std::unique_lock lock(mutex_);
    if (next_to_hand_out_ >= items_) return std::nullopt;
    Slot& ready = slot(next_to_hand_out_);
    while (!ready.done) {
      if (const std::optional<std::size_t> index = take_unclaimed()) {
        const bool idle = leaves_waiting_workers_idle();
        lock.unlock();
        if (idle) freed_.notify_all();
        do_into_slot(*index, own_worker_);
        lock.lock();
        continue;
      }
      wait_for(ready, lock);
    }
    std::optional<Result> result = std::move(ready.result);
    const std::exception_ptr failure = ready.failure;
    ready = Slot{};
    ++next_to_hand_out_;
    // Waking every waiting worker for each freed slot made the others sleep again at once, and
    // waking one for each, at many jobs, kept the workers taking one item and sleeping again
    // while the one who asks paid a wake-up for every result. A worker that found no room
    // sleeps until half the slots are free again, so each wake-up buys many items.
    const bool wake_worker = workers_waiting_ > 0 && unclaimed_slots() >= slots_.size() / 2;
    lock.unlock();
    if (wake_worker) freed_.notify_one();
    if (failure) std::rethrow_exception(failure);
    return result;
  }

  // Threads started besides the caller's, and why no more could be started (empty if all were).
  std::size_t threads_started() const { return threads_.size(); }
  const std::string& refusal() const { return refusal_; }
  // Threads whose worker could not be made; known once the pool has stopped.
  unsigned workers_not_made() const { return workers_not_made_; }

  // Stops the workers after the items they are doing, and waits for them.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      stop_reads_.store(true, std::memory_order_relaxed);
    }
    freed_.notify_all();
    for (std::future<void>& thread : threads_)
      if (thread.valid()) thread.wait();
  }

 private:
  struct Slot {
    bool done = false;
    std::optional<Result> result;
    std::exception_ptr failure;
  };

  // How long the one who asks sleeps between two askings of its interruption check.
  static constexpr std::chrono::milliseconds kWaitStep{50};

  // Waits until `ready` is done, asking the calling thread's interruption check (which may
  // throw ReadInterrupted) every step. Called with `mutex_` held through `lock`.
  void wait_for(const Slot& ready, std::unique_lock<std::mutex>& lock) {
    asker_waiting_ = true;
    while (!finished_.wait_for(lock, kWaitStep, [&ready] { return ready.done; })) {
      asker_waiting_ = false;
      lock.unlock();
      while_waiting();
      lock.lock();
      asker_waiting_ = true;
    }
    asker_waiting_ = false;
  }

  // Slots of the window ahead of the one who asks that no item has been taken for. Called with
  // `mutex_` held.
  std::size_t unclaimed_slots() const { return next_to_hand_out_ + slots_.size() - next_to_claim_; }

  // Whether the item just taken was the last and workers still wait, who then have nothing to
  // take: they are woken to end now rather than when the pool stops and waits for them. Called
  // with `mutex_` held.
  bool leaves_waiting_workers_idle() const {
    return next_to_claim_ == items_ && workers_waiting_ > 0;
  }

  // The next item no one has taken, if it is within the window ahead of the one who asks.
  // Called with `mutex_` held.
  std::optional<std::size_t> take_unclaimed() {
    if (stopping_ || next_to_claim_ >= items_ || unclaimed_slots() == 0) return std::nullopt;
    return next_to_claim_++;
  }

  void do_into_slot(std::size_t index, const Worker& worker) {
    std::optional<Result> result;
    std::exception_ptr failure;
    try {
      result = worker(index);
    } catch (...) {
      failure = std::current_exception();
    }
    bool wake_asker = false;
    {
      std::lock_guard lock(mutex_);
      Slot& filled = slot(index);
      filled.result = std::move(result);
      filled.failure = failure;
      filled.done = true;
      wake_asker = asker_waiting_ && index == next_to_hand_out_;
    }
    if (wake_asker) finished_.notify_one();
  }

  // Whatever thread this is, its reads follow this pool's stop flag while it works for it, and
  // no other pool's after: a lent thread outlives the pool.
  struct StopFlagScope {
    explicit StopFlagScope(const std::atomic<bool>* flag) { pool_stop_flag = flag; }
    ~StopFlagScope() { pool_stop_flag = nullptr; }
    StopFlagScope(const StopFlagScope&) = delete;
    StopFlagScope& operator=(const StopFlagScope&) = delete;
  };

  void work_on_thread() {
    const StopFlagScope reads_follow_this_pool(&stop_reads_);
    const InterruptionCheckScope reads_end_when_stopped(&pool_thread_must_stop);
    Worker worker;
    try {
      worker = make_worker_();
    } catch (...) {
      std::lock_guard lock(mutex_);
      ++workers_not_made_;
      return;
    }
    for (;;) {
      std::optional<std::size_t> index;
      bool idle = false;
      {
        std::unique_lock lock(mutex_);
        while (!(index = take_unclaimed()) && !stopping_ && next_to_claim_ < items_) {
          ++workers_waiting_;
          freed_.wait(lock);
          --workers_waiting_;
        }
        idle = index && leaves_waiting_workers_idle();
      }
      if (idle) freed_.notify_all();
      if (!index) return;
      do_into_slot(*index, worker);
    }
  }

  Slot& slot(std::size_t index) { return slots_[index % slots_.size()]; }

  // The window's memory is kept on each thread from one of its pools to the next: a process that
  // makes a pool for every call (the Python module) then maps its pages once, not at every call
  // (a window of 240 results is some 200 KB, more than the allocator keeps for the next one).
  static std::vector<Slot>& kept_window() {
    thread_local std::vector<Slot> kept;
    return kept;
  }
  static std::vector<Slot> window_of(std::size_t size) {
    std::vector<Slot> window = std::move(kept_window());
    window.clear();
    window.resize(size);
    return window;
  }
  static void keep_window(std::vector<Slot> window) noexcept {
    window.clear();
    if (window.capacity() > kept_window().capacity()) kept_window() = std::move(window);
  }

  const std::size_t items_;
  const MakeWorker make_worker_;
  Worker own_worker_;
  std::mutex mutex_;
  std::condition_variable finished_;  // the slot the one who asks waits for was filled
  std::condition_variable freed_;     // a slot was emptied, or the workers must stop
  std::vector<Slot> slots_;           // item i in slot i modulo the number of slots
  std::size_t next_to_claim_ = 0;
  std::size_t next_to_hand_out_ = 0;
  bool stopping_ = false;
  std::atomic<bool> stop_reads_{false};  // stopping_, for the reads of the pool's threads
  // Who sleeps, so that a wake-up is sent only to a thread that waits for it.
  bool asker_waiting_ = false;
  unsigned workers_waiting_ = 0;
  unsigned workers_not_made_ = 0;
  std::string refusal_;
  std::vector<std::future<void>> threads_;  // each ready once its thread is done
};

}  // namespace lf::batch

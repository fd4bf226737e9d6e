#include "parked_threads.hpp"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "kept_jobs.hpp"
#include "thread_heap.hpp"

namespace lf::python {
namespace {

thread_local batch::FileJob* this_thread_job = nullptr;

// The threads of one process. They are detached and never end: at the interpreter's exit they
// are parked (or finishing the items of a pool that was not stopped), and the process ends
// them.
class ParkedThreads {
  struct Task {
    std::function<void()> work;
    std::promise<void> done;  // ready once `work` has returned or thrown
  };

 public:
  // `before`: the threads of the parent this process was forked from, which it does not have,
  // kept only so that their memory is not taken for lost.
  ParkedThreads(pid_t owner, ParkedThreads* before) : owner_(owner), before_(before) {}

  pid_t owner() const { return owner_; }

  std::future<void> run(std::function<void()> work) {
    Task task{std::move(work), {}};
    std::future<void> done = task.done.get_future();
    std::unique_lock lock(mutex_);
    // Every task given has a thread of its own waiting or about to: a thread still busy with
    // another pool's items, which may wait for its reader, is never counted on.
    if (waiting_ + starting_ <= tasks_.size()) start_thread();
    tasks_.push_back(std::move(task));
    lock.unlock();
    task_given_.notify_one();
    return done;
  }

  void park(unsigned count) {
    std::unique_lock lock(mutex_);
    while (threads_ + starting_ < count) {
      try {
        start_thread();
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    ready_.wait(lock, [this] { return starting_ == 0; });
  }

 private:
  // Called with `mutex_` held; throws when the thread cannot be started.
  void start_thread() {
    ++starting_;
    try {
      std::thread(&ParkedThreads::serve, this).detach();
    } catch (...) {
      --starting_;
      throw;
    }
  }

  // A thread's life: its job made ready and room touched for its results, then each task given,
  // parked between them. A thread whose job cannot be made works without one (its workers take kept
  // jobs). The job stays on the thread's stack, which lives as long as the process.
  void serve() {
    std::unique_ptr<batch::FileJob> job = job_if_memory_allows();
    const HeapRoomKeeper room = touch_heap_room(kRoomForResults);
    this_thread_job = job.get();
    std::unique_lock lock(mutex_);
    --starting_;
    ++threads_;
    ++waiting_;
    ready_.notify_all();
    for (;;) {
      task_given_.wait(lock, [this] { return !tasks_.empty(); });
      --waiting_;
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      std::exception_ptr failure;
      try {
        task.work();
      } catch (...) {
        failure = std::current_exception();
      }
      // The thread counts as parked again before its caller learns that the work is done: a
      // call that follows at once then finds it, instead of starting another thread for it.
      lock.lock();
      ++waiting_;
      lock.unlock();
      if (failure)
        task.done.set_exception(failure);
      else
        task.done.set_value();
      lock.lock();
    }
  }

  static std::unique_ptr<batch::FileJob> job_if_memory_allows() {
    try {
      return ready_job();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  const pid_t owner_;
  ParkedThreads* const before_;
  std::mutex mutex_;
  std::condition_variable task_given_;
  std::condition_variable ready_;  // a thread started is set up, or could not be
  std::deque<Task> tasks_;
  std::size_t threads_ = 0;   // threads set up
  std::size_t waiting_ = 0;   // threads parked, waiting for a task
  std::size_t starting_ = 0;  // threads started and not yet set up
};

// The threads of the calling process: made on first use, and again in a child after fork.
ParkedThreads& this_process_threads() {
  static std::atomic<ParkedThreads*> current{nullptr};
  ParkedThreads* threads = current.load(std::memory_order_acquire);
  const pid_t process = ::getpid();
  if (threads != nullptr && threads->owner() == process) return *threads;
  auto* fresh = new ParkedThreads(process, threads);
  if (current.compare_exchange_strong(threads, fresh, std::memory_order_acq_rel)) return *fresh;
  delete fresh;  // another thread of this process made them first
  return *threads;
}

}  // namespace

std::future<void> run_on_parked_thread(std::function<void()> work) {
  return this_process_threads().run(std::move(work));
}

void park_threads(unsigned count) {
  this_process_threads().park(count);
}

batch::FileJob* parked_thread_job() {
  return this_thread_job;
}

}  // namespace lf::python

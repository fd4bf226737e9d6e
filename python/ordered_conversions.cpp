#include "ordered_conversions.hpp"

#include <memory>
#include <mutex>

namespace lf::python {
namespace {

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

// A job of the pool, given back when its worker is done with it.
std::shared_ptr<batch::FileJob> pooled_job() {
  std::unique_ptr<batch::FileJob> job = job_pool().take();
  if (!job) job = std::make_unique<batch::FileJob>();
  return std::shared_ptr<batch::FileJob>(job.release(), [](batch::FileJob* done) {
    job_pool().give_back(std::unique_ptr<batch::FileJob>(done));
  });
}

}  // namespace

OrderedConversions::OrderedConversions(std::vector<std::string> paths, ManySettings settings)
    : paths_(std::move(paths)),
      settings_(settings),
      pool_(paths_.size(), settings.jobs, [this] { return make_worker(); }) {}

batch::OrderedPool<ConvertedFile>::Worker OrderedConversions::make_worker() {
  return [this, job = pooled_job()](std::size_t index) {
    return convert_file_as_asked(paths_[index], settings_.file, *job);
  };
}

}  // namespace lf::python

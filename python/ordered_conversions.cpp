#include "ordered_conversions.hpp"

#include <new>

#include "kept_jobs.hpp"
#include "parked_threads.hpp"

namespace lf::python {

OrderedConversions::OrderedConversions(std::vector<std::string> paths, ManySettings settings)
    : paths_(std::move(paths)),
      settings_(settings),
      pool_(
          paths_.size(), settings.jobs, [this] { return make_worker(); }, {},
          &run_on_parked_thread) {}

// A parked thread converts with its own job; the reader of the results, whichever thread it
// is, with a kept one.
batch::OrderedPool<ConvertedFile>::Worker OrderedConversions::make_worker() {
  if (batch::FileJob* own = parked_thread_job())
    return [this, own](std::size_t index) {
      return convert_file_as_asked(paths_[index], settings_.file, *own);
    };
  return [this, job = kept_job()](std::size_t index) {
    return convert_file_as_asked(paths_[index], settings_.file, *job);
  };
}

void pass_over_parked_threads(unsigned jobs) {
  using Pool = batch::OrderedPool<ConvertedFile>;
  const auto nothing = [](std::size_t) { return ConvertedFile{}; };
  try {
    Pool pool(
        std::size_t{jobs} * Pool::kAheadPerWorker * 2, jobs, [&] { return Pool::Worker(nothing); },
        nothing, &run_on_parked_thread);
    while (pool.next()) {
    }
  } catch (const std::bad_alloc&) {
    // Without the memory for it, the first call's pool sets its window up itself.
  }
}

}  // namespace lf::python

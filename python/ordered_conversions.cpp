#include "ordered_conversions.hpp"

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

}  // namespace lf::python

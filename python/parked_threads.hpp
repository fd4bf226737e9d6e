#pragma once
// The module's worker threads, kept parked between convert_many calls instead of started and
// joined by every call. Each has its own file job, made ready when the thread starts, so a
// thread, its stack, its malloc arena and its job's memory are set up once for the life of the
// process. The threads of a process are its own: a child made by fork, which has none of its
// parent's threads, starts threads of its own when it needs them.
#include <functional>
#include <future>

#include "pipeline/file_job.hpp"

namespace lf::python {

// Runs `work` on a parked thread of this process, or on a new one when all are busy (which
// parks when done); the future is ready once `work` has returned. Throws std::system_error or
// std::bad_alloc when no thread can be had.
std::future<void> run_on_parked_thread(std::function<void()> work);

// Starts threads until at least `count` are parked or working, and returns once every thread
// started is ready (a thread that cannot be started or set up is not waited for).
void park_threads(unsigned count);

// The file job of the parked thread calling; null on any other thread.
batch::FileJob* parked_thread_job();

}  // namespace lf::python

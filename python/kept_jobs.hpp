#pragma once
// File jobs made ready before they are needed and kept from one call to the next. A job's run
// record and search memory, its thread's malloc arena and stack, and the module's code are all
// touched for the first time by the first conversion made with them: at many threads at once,
// thousands of page faults that made a process's first convert_many call the slowest. A job
// made ready here has converted a structure of a thousand atoms once, and had the tables a larger
// file writes more of mapped whole, so that its first real file finds most of that in place.
#include <memory>

#include "pipeline/file_job.hpp"

namespace lf::python {

// A new job made ready on the calling thread. Throws std::bad_alloc when there is no memory
// for it.
std::unique_ptr<batch::FileJob> ready_job();

// A kept job, or a new one when none is kept, given back to be kept when its last holder is
// done with it.
std::shared_ptr<batch::FileJob> kept_job();

// Makes one job ready, on the calling thread, and keeps it for the next kept_job().
void keep_a_ready_job();

}  // namespace lf::python

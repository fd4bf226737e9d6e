/*
 * Asks for the affinity mask first; hardware_concurrency may return 0 when it cannot tell, hence
 * the final 1.
 */
#include "pipeline/processors.hpp"

#include <sched.h>

#include <thread>

namespace lf::batch {

unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace lf::batch

#pragma once
// The one count of processors that the batch and the Python module size their workers by.

namespace lf::batch {

// The processors this process may run on (its affinity; else the machine's; at least 1): more
// threads than these only share them.
unsigned usable_processors();

// The most threads a batch (-j) or the Python module (jobs=) may be asked for: more are surely a
// mistake; fewer are capped by the processors anyway.
inline constexpr unsigned kMostThreads = 65536;

}  // namespace lf::batch

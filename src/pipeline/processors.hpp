#pragma once
// The one count of processors that the batch and the Python module size their workers by.

namespace lf::batch {

// The processors this process may run on (its affinity; else the machine's; at least 1): more
// threads than these only share them.
unsigned usable_processors();

}  // namespace lf::batch

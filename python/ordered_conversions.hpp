#pragma once
// Many files converted `jobs` at a time, handed out in the order they were given, on the
// pipeline's one worker pool: the thread that asks for the next result converts too, and the
// others are the module's parked threads. Each converter keeps one file job (its run record,
// check workspace and room for the bytes) for all its files: a parked thread its own, the
// reader a kept one, which serves later calls when this one is done.
#include <optional>
#include <string>
#include <vector>

#include "converted_file.hpp"
#include "file_conversion.hpp"
#include "pipeline/ordered_pool.hpp"

namespace lf::python {

struct ManySettings {
  FileSettings file;  // what is done with each file
  unsigned jobs = 1;  // files converted at a time, the consumer's own conversions included
};

class OrderedConversions {
 public:
  OrderedConversions(std::vector<std::string> paths, ManySettings settings);

  // The next file's conversion in input order, converting files on the calling thread while it
  // is not ready; nothing after the last. A failure of the machinery (such as memory running
  // out) is thrown here, in its place.
  std::optional<ConvertedFile> next() { return pool_.next(); }

 private:
  batch::OrderedPool<ConvertedFile>::Worker make_worker();

  const std::vector<std::string> paths_;
  const ManySettings settings_;
  batch::OrderedPool<ConvertedFile> pool_;  // last: its threads use the members above
};

// One pass of the pool over `jobs` threads (parked ones but the caller's) with items that do
// nothing, made when the module is imported: the first call's pool then finds the memory of its
// window of results and its threads' way to their tasks already used once, as a later call
// does.
void pass_over_parked_threads(unsigned jobs);

}  // namespace lf::python

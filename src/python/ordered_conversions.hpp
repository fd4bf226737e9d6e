#pragma once
// Many files converted on worker threads, handed out in the order they were given. Each worker
// keeps one run record (and, with the check or the fix, one check workspace) for all its files. The
// workers run ahead of the consumer by a bounded number of files, so a long list never holds
// all its results at once.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "python/converted_file.hpp"
#include "python/file_conversion.hpp"

namespace lf::python {

struct ManySettings {
  FileSettings file;  // what is done with each file
  unsigned jobs = 1;
};

class OrderedConversions {
 public:
  OrderedConversions(std::vector<std::string> paths, ManySettings settings);
  // Stops the workers after the files they are converting, and waits for them.
  ~OrderedConversions();
  OrderedConversions(const OrderedConversions&) = delete;
  OrderedConversions& operator=(const OrderedConversions&) = delete;

  // The next file's conversion in input order, waiting for it; nothing after the last. A
  // failure of the machinery (such as memory running out) is thrown here, in its place.
  std::optional<ConvertedFile> next();

 private:
  struct Slot {
    bool done = false;
    std::optional<ConvertedFile> converted;
    std::exception_ptr failure;
  };
  void work();
  void stop_workers();
  std::optional<std::size_t> claim();
  Slot& slot(std::size_t index) { return slots_[index % slots_.size()]; }

  const std::vector<std::string> paths_;
  const ManySettings settings_;
  std::mutex mutex_;
  std::condition_variable finished_;  // a worker filled a slot
  std::condition_variable freed_;     // the consumer emptied a slot, or the workers must stop
  std::vector<Slot> slots_;           // file i in slot i modulo the number of slots
  std::size_t next_to_claim_ = 0;
  std::size_t next_to_hand_out_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The CPUs this process may run on (at least 1).
unsigned usable_cpus();

}  // namespace lf::python

#pragma once
// Many files converted `jobs` at a time, handed out in the order they were given. The thread that
// asks for the next result is one of the `jobs` converters: while its result is not ready it
// converts a file that no one has taken yet, and it waits only when there is none. The other
// jobs - 1 converters are worker threads. Each converter keeps one file job (its run record, check
// workspace and room for the bytes) for all its files. Converters run ahead of the consumer by a
// bounded number of files, so a long list never holds all its results at once.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "converted_file.hpp"
#include "file_conversion.hpp"

namespace lf::python {

struct ManySettings {
  FileSettings file;  // what is done with each file
  unsigned jobs = 1;  // files converted at a time, the consumer's own conversions included
};

class OrderedConversions {
 public:
  OrderedConversions(std::vector<std::string> paths, ManySettings settings);
  // Stops the workers after the files they are converting, and waits for them.
  ~OrderedConversions();
  OrderedConversions(const OrderedConversions&) = delete;
  OrderedConversions& operator=(const OrderedConversions&) = delete;

  // The next file's conversion in input order, converting files on the calling thread while it
  // is not ready; nothing after the last. A failure of the machinery (such as memory running
  // out) is thrown here, in its place.
  std::optional<ConvertedFile> next();

 private:
  struct Slot {
    bool done = false;
    std::optional<ConvertedFile> converted;
    std::exception_ptr failure;
  };
  // What one converter keeps from file to file.
  struct Converter {
    std::unique_ptr<batch::FileJob> job;
  };
  void work();
  void stop_workers();
  // The next file no one has taken, if it is within the window ahead of the consumer. Called
  // with `mutex_` held.
  std::optional<std::size_t> take_unclaimed();
  // Converts file `index` and puts its conversion (or failure) in its slot.
  void convert_into_slot(std::size_t index, Converter& converter);
  Slot& slot(std::size_t index) { return slots_[index % slots_.size()]; }

  const std::vector<std::string> paths_;
  const ManySettings settings_;
  std::mutex mutex_;
  std::condition_variable finished_;  // the slot the consumer waits for was filled
  std::condition_variable freed_;     // the consumer emptied a slot, or the workers must stop
  std::vector<Slot> slots_;           // file i in slot i modulo the number of slots
  std::size_t next_to_claim_ = 0;
  std::size_t next_to_hand_out_ = 0;
  bool stopping_ = false;
  // Who sleeps, so that a wake-up is sent only to a thread that waits for it.
  bool consumer_waiting_ = false;
  unsigned workers_waiting_ = 0;
  Converter consumer_;
  std::vector<std::thread> workers_;
};

}  // namespace lf::python

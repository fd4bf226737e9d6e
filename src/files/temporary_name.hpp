#pragma once
// Names of the temporary files a file is written under before it is renamed
// into place. A name is short whatever the final name (a final name of 255 bytes, the longest
// a folder may hold, still has room), unpredictable (nobody can plant a link at it in advance),
// and says which process on which host made it, so that a later run can tell the leftovers of a
// process that no longer exists (killed, or its machine lost) from the files of one at work.
#include <sys/types.h>

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace lf::files {

// ".lf-HOST-PID-RANDOM.tmp": HOST 8 hexadecimal digits of this host's name, PID this process,
// RANDOM 16 hexadecimal digits from the system's random source.
std::string new_temporary_name();

struct TemporaryOwner {
  std::string host;  // the 8 digits
  pid_t pid = 0;
};

// The maker of a temporary name, or nothing for a name that is not one.
std::optional<TemporaryOwner> temporary_owner(std::string_view name);

// Removes from the folder open as `folder` the temporaries that processes of this host which no
// longer run left behind. Nothing else is touched: not other hosts' (their processes cannot be
// seen from here), not those of processes still running.
void remove_leftover_temporaries(int folder);

// Sweeps each folder a program writes into once, the first time it writes there; shared by
// the threads that write. Folders are told apart by their identity, whatever names reach them.
class LeftoverSweep {
 public:
  void sweep_once(int folder);

 private:
  std::mutex mutex_;
  std::set<std::pair<dev_t, ino_t>> swept_;
};

}  // namespace lf::files

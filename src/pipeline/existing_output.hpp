#pragma once
// What already stands at an output's path. The batch writes over an output of its own (its
// first line is the converter's banner) and never over anything else a user may keep under the
// same name (NAME.out is the usual name of many programs' outputs); an output whose run ran to
// its "$end" line is one a resumed batch may keep.
#include <sys/stat.h>

#include <string>

namespace lf::batch {

struct ExistingOutput {
  enum class Kind {
    kNone,        // nothing at the path
    kOurs,        // a regular file whose first line is the banner
    kForeign,     // anything else: another program's file, a link, a folder, a device, ...
    kUnreadable,  // something that could not be opened or read (`error` says why)
  };
  Kind kind = Kind::kNone;
  int error = 0;
  bool completed = false;  // ours, and its last line begins with "$end"
  struct timespec modified = {};
  // The file opened at the name, when one was: no link stands there, so it is the file any
  // name through links leads to as well, and nobody needs to look again to tell it.
  bool identified = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// What stands at `name` in the folder open as `folder`; a link there is not followed. Whether
// an output of ours completed is read from its end only when `judge_completion` asks (a resume,
// which keeps what completed); otherwise `completed` stays false.
ExistingOutput look_at_output(int folder, const std::string& name, bool judge_completion);

}  // namespace lf::batch

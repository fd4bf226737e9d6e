#pragma once
// A file written under a temporary name in its final folder and renamed into place when
// complete, so that a reader, or a kill at any moment, finds the earlier state or the whole
// file at the final name, never a partial or empty one. The temporary is created exclusively
// and never through a symbolic link, under a name nobody can guess (temporary_name.hpp); the
// rename is made within the one folder descriptor, so a link planted at the final name is
// replaced as a name and what it leads to is never touched.
#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/text_out/writer.hpp"
#include "files/folder.hpp"

namespace lf::files {

// What the rename may do to a file already at the final name.
enum class Placing {
  kReplace,       // it goes
  kKeepExisting,  // it stays, and the new file is not placed (EEXIST), though it is kept for
                  // another commit until abandoned
};

class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile() { abandon(); }

  // Creates the temporary for the file `name` in the folder open as `folder`, which must stay
  // open until the commit; the errno of a failure, or 0.
  int create(const Folder& folder, const std::string& name);
  OutputSink& sink() { return *sink_; }
  // Closes the temporary and renames it to the name, giving it first the modification time
  // `modified` when one is given; on failure it is removed. The errno of the failure (of a
  // write, the time, the close or the rename), or 0. When a file already stands at the name and
  // is kept (EEXIST), the closed temporary stays, so that the caller may look at what stands
  // there and commit again (the time already given) or abandon it. The rename that will not
  // replace answers whether the name is taken, so that nobody needs to look beforehand.
  int commit(Placing placing, const std::optional<struct timespec>& modified = std::nullopt);
  // Removes the temporary, if there is one.
  void abandon();

 private:
  // Gives the time, closes the temporary; the first error, or 0.
  int finish(const std::optional<struct timespec>& modified);
  // Renames the closed temporary to the name; the errno of a failure, or 0.
  int place(Placing placing);

  int folder_ = -1;
  std::string name_;
  std::string temporary_;
  int fd_ = -1;
  bool closed_but_kept_ = false;  // written and closed, not yet placed
  std::optional<FdSink> sink_;    // remembers the first failed write
};

}  // namespace lf::files

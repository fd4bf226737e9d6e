#pragma once
// Where the summary goes, decided and opened before any conversion starts, so that a summary
// that cannot be written stops the batch before it has done anything:
// - "-" is standard output, and so is a path that leads to the file standard output is
//   (/dev/stdout, or the file standard output was sent to);
// - a device or a FIFO is written directly (it cannot be replaced, and must not be);
// - a symbolic link is followed and its target written only when the link belongs to the user
//   running the batch (each link, when one leads to another): a link someone else planted, in a
//   folder others may write, is refused, never followed;
// - a regular file is written under a temporary name in its folder and renamed over the
//   target at the end, within the folder held open, so that it is whole or as it was; the
//   folder must exist, and an existing file must be one the user may write.
#include <optional>
#include <string>

#include "core/text_out/writer.hpp"
#include "pipeline/output_file.hpp"

namespace lf::batch {

class SummaryFile {
 public:
  // On failure says why; nothing has been written then.
  bool open(const std::string& path, std::string& problem);
  OutputSink& sink() { return replaced_ ? replaced_->sink() : *direct_; }
  // Ends the writing (renaming a replaced file into place); on failure says why.
  bool finish(std::string& problem);
  // Leaves a replaced file as it was (its temporary removed); what went to a device or a FIFO
  // stays written.
  void abandon();
  // The path written: the target of a link; empty for standard output.
  const std::string& target() const { return target_; }
  // The folder a regular summary file is written in; not open otherwise.
  const files::Folder& folder() const { return folder_; }

 private:
  std::string path_;
  std::string target_;
  int fd_ = -1;          // written directly
  bool own_fd_ = false;  // opened here, so closed here
  std::optional<FdSink> direct_;
  files::Folder folder_;
  std::optional<files::WholeFile> replaced_;
};

// The path with its last part's symbolic links followed (the folders before it are left to
// the system), each only when it belongs to this process's user; the path itself when it is no
// link. On failure (a link loop, a link of another user) nothing, and `problem` says why.
std::optional<std::string> link_target(const std::string& path, std::string& problem);

}  // namespace lf::batch

#pragma once
// The files the batch writes (outputs, normalized files, the summary), each written whole
// through a temporary in its final folder (files/whole_file.hpp). The folder is opened first and
// held, and everything about the file (what stands at its name, the temporary, the rename) is
// done within it. Beneath the output folder no symbolic link is followed: an output never lands
// outside it, whoever made a link there.
#include <optional>
#include <string>

#include "files/folder.hpp"
#include "files/temporary_name.hpp"
#include "files/whole_file.hpp"

namespace lf::batch {

using files::folder_of;

// The folders the batch writes into, shared by the workers.
class OutputFolders {
 public:
  // `out_dir`: the output folder, or nothing when outputs go beside their inputs.
  explicit OutputFolders(std::optional<std::string> out_dir) : out_dir_(std::move(out_dir)) {}
  // Opens the output folder, which must exist; on failure says why.
  bool open_root(std::string& problem);
  // The folder `folder`: beneath the output folder opened part by part without following links,
  // the missing parts made; elsewhere opened as named. The first time a folder is opened the
  // temporaries killed processes left in it are removed. Not open on failure, and `problem`
  // says why.
  files::Folder open(const std::string& folder, std::string& problem);
  // Removes the leftover temporaries of a folder opened elsewhere (the summary's), once.
  void sweep(const files::Folder& folder);

 private:
  std::optional<std::string> out_dir_;
  files::Folder root_;
  files::LeftoverSweep sweep_;
};

class OutputFile {
 public:
  // Opens the folder of `path`, unless it is the folder of the last path, and takes the path's
  // last part as the file's name. On failure says why.
  bool reach(const std::string& path, OutputFolders& folders, std::string& problem);
  const files::Folder& folder() const { return folder_; }
  const std::string& name() const { return name_; }

  // Creates the temporary for the file reached. On failure says why.
  bool open(std::string& problem);
  OutputSink& sink() { return file_.sink(); }
  // Renames the temporary to the file's name, replacing what stands there; on failure removes it
  // and says why.
  bool commit(std::string& problem);
  // Renames the temporary to the file's name as `placing` says, with the modification time
  // `modified` when one is given (files/whole_file.hpp): EEXIST when a file kept stands there,
  // the temporary kept for another commit; another errno of a failure, the temporary removed;
  // or 0.
  int commit(files::Placing placing, const std::optional<struct timespec>& modified) {
    return file_.commit(placing, modified);
  }
  const std::string& path() const { return path_; }
  void abandon() { file_.abandon(); }

 private:
  std::string path_;
  std::string folder_path_;
  files::Folder folder_;
  std::string name_;
  files::WholeFile file_;
};

// "Cannot write output 'PATH': REASON".
std::string cannot_write(const std::string& path, const std::string& reason);
std::string cannot_write(const std::string& path, int error);

}  // namespace lf::batch

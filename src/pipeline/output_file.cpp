/*
 * Opens the folders that outputs go to and takes one output at a time through its temporary. An
 * OutputFile is first given a path with reach, then open creates the temporary, the caller writes
 * to the sink, and commit renames it. OutputFolders decides how a folder is opened, and needs
 * open_root before it can open folders beneath the output folder.
 */
#include "pipeline/output_file.hpp"

#include <cerrno>
#include <cstring>

namespace lf::batch {
namespace {

// The part of `folder` below `root`, when it lies there as the output paths put it (the root,
// then a slash, then the mirrored path); nothing otherwise.
std::optional<std::string> beneath(const std::string& folder, const std::string& root) {
  // The root itself gives an empty text, which differs from no value: it still counts as beneath
  // the root.
  if (folder == root) return std::string();
  std::string prefix = root;
  // The slash keeps a sibling out: with root "out", "out/a/b" gives "a/b" but "outer/a" gives
  // nothing.
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  if (folder.size() <= prefix.size() || folder.compare(0, prefix.size(), prefix) != 0) return {};
  return folder.substr(prefix.size());
}

}  // namespace

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "Cannot write output '" + path + "': " + reason;
}

std::string cannot_write(const std::string& path, int error) {
  return cannot_write(path, std::strerror(error));
}

bool OutputFolders::open_root(std::string& problem) {
  // Without an output folder root_ stays closed, and open never turns to it.
  if (!out_dir_) return true;
  root_ = files::open_folder(*out_dir_);
  if (root_.is_open()) return true;
  problem = "The output folder '" + *out_dir_ + "' cannot be opened: " + std::strerror(errno);
  return false;
}

files::Folder OutputFolders::open(const std::string& folder, std::string& problem) {
  files::Folder opened;
  const std::optional<std::string> inside =
      out_dir_ ? beneath(folder, *out_dir_) : std::optional<std::string>();
  if (inside) {
    opened = files::open_beneath(root_, *out_dir_, *inside, true, problem);
  } else {
    opened = files::open_folder(folder);
    if (!opened.is_open())
      problem = "cannot open the folder '" + folder + "': " + std::strerror(errno);
  }
  if (opened.is_open()) sweep_.sweep_once(opened.fd());
  return opened;
}

void OutputFolders::sweep(const files::Folder& folder) {
  if (folder.is_open()) sweep_.sweep_once(folder.fd());
}

bool OutputFile::reach(const std::string& path, OutputFolders& folders, std::string& problem) {
  // A temporary still pending belongs to the previous path, so it is dropped before the name
  // changes.
  abandon();
  path_ = path;
  name_ = files::last_part(path);
  const std::string folder = folder_of(path);
  // Consecutive outputs in one folder share the held descriptor, which saves opening it anew for
  // each file.
  if (folder_.is_open() && folder == folder_path_) return true;
  // Forgotten until the new folder is open, so that after a failure no path is recorded for a
  // folder that is not held.
  folder_path_.clear();
  std::string reason;
  folder_ = folders.open(folder, reason);
  if (!folder_.is_open()) {
    problem = cannot_write(path, reason);
    return false;
  }
  folder_path_ = folder;
  return true;
}

bool OutputFile::open(std::string& problem) {
  const int error = file_.create(folder_, name_);
  if (error == 0) return true;
  problem = cannot_write(path_, error);
  return false;
}

bool OutputFile::commit(std::string& problem) {
  const int error = file_.commit(files::Placing::kReplace);
  if (error == 0) return true;
  problem = cannot_write(path_, error);
  return false;
}

}  // namespace lf::batch

/*
 * Opens folders as owned descriptors and splits paths into folder and last part. open_beneath goes
 * down one part at a time, opening each relative to the descriptor of the one before, so a rename
 * higher up cannot redirect it. On failure it returns a Folder that is not open and puts the
 * reason in `problem`.
 */
#include "files/folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lf::files {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr mode_t kFolderMode = 0777;  // less the process's file-creation mask

// O_NOFOLLOW covers only the last component of a path, so `part` must hold no slash; open_beneath
// cuts at each one.
int open_part(int base, const std::string& part) {
  int fd;
  do {
    fd = ::openat(base, part.c_str(), kFolderFlags | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Why a part could not be opened: a link is named as such (O_NOFOLLOW on a link says ELOOP,
// and ENOTDIR with O_DIRECTORY).
std::string part_problem(int base, const std::string& part, const std::string& so_far, int error) {
  // The caller passes errno by value as `error`, because this fstatat may overwrite it.
  struct stat about;
  if (::fstatat(base, part.c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(about.st_mode))
    return "'" + so_far + "' is a symbolic link; not followed";
  if (error == ENOTDIR || error == ELOOP) return "'" + so_far + "' is not a folder";
  return "cannot open the folder '" + so_far + "': " + std::strerror(error);
}

}  // namespace

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    // The source gives up its descriptor, so its destructor does not close the one now held here.
    other.fd_ = -1;
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

Folder open_folder(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.empty() ? "." : path.c_str(), kFolderFlags);
  } while (fd < 0 && errno == EINTR);
  return Folder(fd);
}

Folder open_beneath(const Folder& base, const std::string& base_name, std::string_view relative,
                    bool make, std::string& problem) {
  // A duplicate gives `here` a descriptor of its own to close, leaving `base` open; with an empty
  // `relative` the duplicate itself is returned.
  Folder here(::fcntl(base.fd(), F_DUPFD_CLOEXEC, 0));
  if (!here.is_open()) {
    problem = std::string("cannot open the folder: ") + std::strerror(errno);
    return {};
  }
  std::string so_far = base_name == "." ? std::string() : base_name;
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string part(relative.substr(0, slash));
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    // Doubled slashes and "." parts are skipped, so "a//./b" opens a, then b.
    if (part.empty() || part == ".") continue;
    if (!so_far.empty() && so_far.back() != '/') so_far += '/';
    so_far += part;
    // ".." is a real folder entry and not a link, so O_NOFOLLOW would let it through.
    if (part == "..") {
      problem = "'" + so_far + "' leads out of the folder";
      return {};
    }
    int fd = open_part(here.fd(), part);
    if (fd < 0 && errno == ENOENT && make) {
      // Another writer may make the same folder at the same moment: either made it.
      if (::mkdirat(here.fd(), part.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        problem = "cannot make the folder '" + so_far + "': " + std::strerror(errno);
        return {};
      }
      // Opened with the same flags as before, so a link put there meanwhile is still refused.
      fd = open_part(here.fd(), part);
    }
    if (fd < 0) {
      problem = part_problem(here.fd(), part, so_far, errno);
      return {};
    }
    // The child is already open when this assignment closes its parent.
    here = Folder(fd);
  }
  return here;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A trailing slash leaves an empty last part: "a/" gives "", and folder_of gives "a".
std::string last_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace lf::files

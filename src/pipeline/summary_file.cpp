/*
 * Decides how the summary is written and reports how that ended. Standard output and special files
 * such as a FIFO are written directly through direct_, while a regular or new file goes through a
 * temporary in replaced_ that finish renames into place. Links are resolved first, so the file at
 * their end is replaced and the links stay. finish needs an open that succeeded, since it relies
 * on one of the two being set.
 */
#include "pipeline/summary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace lf::batch {
namespace {

constexpr int kMostLinks = 40;  // as the kernel allows in one path

std::string cannot_write_summary(const std::string& path, const std::string& reason) {
  return "Cannot write the summary '" + path + "': " + reason;
}

bool same_file(const struct stat& a, const struct stat& b) {
  // An inode number is unique only within its device, so both must match.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_standard_output(const struct stat& file) {
  struct stat out;
  return ::fstat(STDOUT_FILENO, &out) == 0 && same_file(file, out);
}

// The link's text, read from the link itself; nothing when `path` is no link.
std::optional<std::string> link_text(const std::string& path) {
  char text[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
  if (length < 0) return {};
  // readlink adds no terminating zero, so the length it returns bounds the text.
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

std::optional<std::string> link_target(const std::string& path, std::string& problem) {
  std::string target = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat own;
    // A name where nothing stands is a valid end too: a link to a missing file leads to that file
    // being created.
    if (::lstat(target.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return target;
    // lstat gives the owner of the link, not of the file it points to.
    if (own.st_uid != ::geteuid()) {
      problem = "'" + target + "' is a symbolic link of another user; not followed";
      return {};
    }
    std::optional<std::string> next = link_text(target);
    if (!next) return target;  // replaced by a file meanwhile
    if (next->empty() || next->front() != '/') {
      const std::size_t slash = target.rfind('/');
      // A relative link counts from the folder that holds it: "out/a" pointing to "b.csv" gives
      // "out/b.csv". Without a slash in the current name the link's text already serves as it is.
      if (slash != std::string::npos) *next = target.substr(0, slash + 1) + *next;
    }
    target = std::move(*next);
  }
  // Reached when the name is still a link after 40 have been followed, as in a loop of links.
  problem = std::strerror(ELOOP);
  return {};
}

bool SummaryFile::open(const std::string& path, std::string& problem) {
  path_ = path;
  if (path == "-") {
    fd_ = STDOUT_FILENO;
    direct_.emplace(fd_);
    return true;
  }
  std::string reason;
  const std::optional<std::string> target = link_target(path, reason);
  if (!target) {
    problem = cannot_write_summary(path, reason);
    return false;
  }
  target_ = *target;
  struct stat st;
  if (::lstat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      problem = cannot_write_summary(path, "it is a folder");
      return false;
    }
    // Catches a name such as /dev/stdout, or the file that standard output is redirected to.
    // Renaming over that file would leave standard output writing to the old one.
    if (is_standard_output(st)) {
      fd_ = STDOUT_FILENO;
      direct_.emplace(fd_);
      return true;
    }
    if (!S_ISREG(st.st_mode)) {
      // A FIFO waits here for its reader, before any work is done.
      do {
        // The links were resolved above, so one that appears at this name since then makes the
        // open fail. O_NOCTTY keeps a terminal named here from becoming the controlling one.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
      } while (fd_ < 0 && errno == EINTR);
      if (fd_ < 0) {
        problem = cannot_write_summary(path, std::strerror(errno));
        return false;
      }
      own_fd_ = true;
      direct_.emplace(fd_);
      return true;
    }
    // A rename needs write permission on the folder only, so without this check a read-only
    // summary would be replaced. AT_EACCESS asks for the effective user, as an open would.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      problem = cannot_write_summary(path, std::strerror(errno));
      return false;
    }
  }
  folder_ = files::open_folder(folder_of(target_));
  int error = folder_.is_open() ? 0 : errno;
  if (error == 0) {
    replaced_.emplace();
    error = replaced_->create(folder_, files::last_part(target_));
  }
  if (error != 0) {
    problem = cannot_write_summary(path, std::strerror(error));
    replaced_.reset();
    return false;
  }
  return true;
}

void SummaryFile::abandon() {
  if (replaced_) replaced_->abandon();
  // Only a descriptor opened here is closed; standard output stays open for the rest of the
  // program.
  if (own_fd_) ::close(fd_);
  own_fd_ = false;
}

bool SummaryFile::finish(std::string& problem) {
  int error = 0;
  if (replaced_) {
    error = replaced_->commit(files::Placing::kReplace);
  } else {
    error = direct_->error();
    // close can be the first to report a failed write, so its error counts unless an earlier one
    // is known. After EINTR Linux has already released the descriptor, so that is not taken as a
    // failure.
    if (own_fd_ && ::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  }
  if (error == 0) return true;
  problem = cannot_write_summary(path_, std::strerror(error));
  return false;
}

}  // namespace lf::batch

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
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_standard_output(const struct stat& file) {
  struct stat out;
  return ::fstat(STDOUT_FILENO, &out) == 0 && same_file(file, out);
}

}  // namespace

std::string link_target(const std::string& path) {
  std::string target = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    char text[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), text, sizeof text);
    if (length < 0) return target;  // not a link (or nothing there): this is the target
    std::string next(text, static_cast<std::size_t>(length));
    if (next.empty() || next.front() != '/') {
      const std::size_t slash = target.rfind('/');
      if (slash != std::string::npos) next = target.substr(0, slash + 1) + next;
    }
    target = next;
  }
  return {};
}

bool SummaryFile::open(const std::string& path, std::string& problem) {
  path_ = path;
  if (path == "-") {
    fd_ = STDOUT_FILENO;
    direct_.emplace(fd_);
    return true;
  }
  target_ = link_target(path);
  if (target_.empty()) {
    problem = cannot_write_summary(path, std::strerror(ELOOP));
    return false;
  }
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      problem = cannot_write_summary(path, "it is a folder");
      return false;
    }
    if (is_standard_output(st)) {
      fd_ = STDOUT_FILENO;
      direct_.emplace(fd_);
      return true;
    }
    if (!S_ISREG(st.st_mode)) {
      // A FIFO waits here for its reader, before any work is done.
      do {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      } while (fd_ < 0 && errno == EINTR);
      if (fd_ < 0) {
        problem = cannot_write_summary(path, std::strerror(errno));
        return false;
      }
      own_fd_ = true;
      direct_.emplace(fd_);
      return true;
    }
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      problem = cannot_write_summary(path, std::strerror(errno));
      return false;
    }
  }
  replaced_.emplace();
  std::string reason;
  if (!replaced_->open(target_, false, reason)) {
    problem = cannot_write_summary(path, reason.substr(reason.rfind(": ") + 2));
    replaced_.reset();
    return false;
  }
  return true;
}

void SummaryFile::abandon() {
  if (replaced_) replaced_->abandon();
  if (own_fd_) ::close(fd_);
  own_fd_ = false;
}

bool SummaryFile::finish(std::string& problem) {
  if (replaced_) {
    std::string reason;
    if (replaced_->commit(reason)) return true;
    problem = cannot_write_summary(path_, reason.substr(reason.rfind(": ") + 2));
    return false;
  }
  int error = direct_->error();
  if (own_fd_ && ::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0) return true;
  problem = cannot_write_summary(path_, std::strerror(error));
  return false;
}

}  // namespace lf::batch

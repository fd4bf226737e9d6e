#include "files/whole_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/temporary_name.hpp"

namespace lf::files {
namespace {

constexpr mode_t kFileMode = 0666;  // less the process's file-creation mask
// Another file at a fresh random name is next to impossible unless someone plants them; a few
// tries tell that apart from bad luck.
constexpr int kNameTries = 8;

int create_exclusively(int folder, const std::string& name) {
  int fd;
  do {
    fd = ::openat(folder, name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, kFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Places `from` at `to` only when nothing is there: a rename that refuses to replace where the
// file system offers one, else a second name made and the first removed.
int place_without_replacing(int folder, const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return errno;
  ::unlinkat(folder, from.c_str(), 0);
  return 0;
}

}  // namespace

int WholeFile::create(const Folder& folder, const std::string& name) {
  abandon();
  folder_ = folder.fd();
  name_ = name;
  int error = 0;
  for (int attempt = 0; attempt < kNameTries && fd_ < 0; ++attempt) {
    temporary_ = new_temporary_name();
    fd_ = create_exclusively(folder_, temporary_);
    error = fd_ < 0 ? errno : 0;
    if (fd_ < 0 && error != EEXIST) break;
  }
  if (fd_ >= 0) sink_.emplace(fd_);
  return error;
}

int WholeFile::finish(const std::optional<struct timespec>& modified) {
  int error = sink_->error();
  if (error == 0 && modified) {
    // Set after the last write, which would set it again.
    const struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
    if (::futimens(fd_, times) != 0) error = errno;
  }
  if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  fd_ = -1;
  return error;
}

int WholeFile::place(Placing placing) {
  if (placing == Placing::kKeepExisting) return place_without_replacing(folder_, temporary_, name_);
  return ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0 ? 0 : errno;
}

int WholeFile::commit(Placing placing, const std::optional<struct timespec>& modified) {
  if (fd_ < 0 && !closed_but_kept_) return EBADF;
  closed_but_kept_ = false;
  int error = fd_ >= 0 ? finish(modified) : 0;
  if (error == 0) error = place(placing);
  if (error == EEXIST && placing == Placing::kKeepExisting) {
    closed_but_kept_ = true;
    return error;
  }
  if (error != 0) ::unlinkat(folder_, temporary_.c_str(), 0);
  return error;
}

void WholeFile::abandon() {
  if (fd_ < 0 && !closed_but_kept_) return;
  if (fd_ >= 0) ::close(fd_);
  ::unlinkat(folder_, temporary_.c_str(), 0);
  fd_ = -1;
  closed_but_kept_ = false;
}

}  // namespace lf::files

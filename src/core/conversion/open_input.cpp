#include "core/conversion/open_input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/run/run_end.hpp"

namespace lf {
namespace {

[[noreturn]] void open_failed(int error, const std::string& name) {
  open_error_end(error, open_failure_text(error, name));
}

}  // namespace

std::string open_failure_text(int error, const std::string& name) {
  if (error == ENOENT) return "File '" + name + "' does not exist";
  if (error == EACCES || error == EPERM)
    return "Permission denied trying to open file '" + name + "'";
  if (error == EISDIR) return "'" + name + "' is a directory";
  return std::strerror(error);
}

int open_input(const std::string& name) {
  // Reading only: a run that held the input open for writing would be a writer of its own
  // pipe or FIFO, which then never ends, and would touch a file it is not asked to change.
  // A missing file is never created: a mistyped name must not leave an empty file behind.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) open_failed(errno, name);
  // A directory opens for reading; it is refused here, before its first read.
  struct stat about;
  if (::fstat(fd, &about) == 0 && S_ISDIR(about.st_mode)) {
    ::close(fd);
    open_failed(EISDIR, name);
  }
  return fd;
}

}  // namespace lf

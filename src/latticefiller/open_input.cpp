#include "latticefiller/open_input.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "run/run_end.hpp"

namespace lf {
namespace {

bool refused(int error) {
  return error == EACCES || error == EROFS || error == EPERM;
}

[[noreturn]] void open_failed(int error, const std::string& name) {
  if (error == ENOENT) open_error_end(error, "File '" + name + "' does not exist");
  if (error == EACCES || error == EPERM)
    open_error_end(error, "Permission denied trying to open file '" + name + "'");
  if (error == EISDIR) open_error_end(error, "'" + name + "' is a directory");
  open_error_end(error, std::strerror(error));
}

}  // namespace

int open_input(const std::string& name) {
  // The descriptor is only ever read from. A missing file is never created: a mistyped name
  // must not leave an empty file behind.
  int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0) return fd;
  int error = errno;
  if (refused(error)) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return fd;
    error = errno;
    if (refused(error) || error == ENOENT) {
      fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0) return fd;
      error = errno;
    }
  }
  open_failed(error, name);
}

}  // namespace lf

#include "pipeline/input_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lf::batch {

std::string open_problem(int error, const std::string& path) {
  if (error == ENOENT) return "File '" + path + "' does not exist";
  if (error == EACCES || error == EPERM)
    return "Permission denied trying to open file '" + path + "'";
  // The converter's own words are the bare reason; a row among many names the path too.
  return "Cannot open '" + path + "': " + std::strerror(error);
}

std::string not_regular(const std::string& path) {
  return "'" + path + "' is not a regular file";
}

OpenedInput open_input_file(const std::string& path) {
  OpenedInput input;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    input.problem = open_problem(errno, path);
    return input;
  }
  if (::fstat(fd, &input.file) != 0 || !S_ISREG(input.file.st_mode)) {
    input.problem = not_regular(path);
    ::close(fd);
    return input;
  }
  // The flag stays: on a regular file it changes nothing, and a read that fails for any
  // reason is the conversion's to report.
  input.fd = fd;
  return input;
}

}  // namespace lf::batch

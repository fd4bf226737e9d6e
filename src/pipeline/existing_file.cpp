/*
 * Opens and reads files through raw descriptors, retrying calls that a signal interrupts.
 */
#include "pipeline/existing_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lf::batch {

int open_existing(int folder, const std::string& name) {
  int fd;
  do {
    // O_NONBLOCK keeps a FIFO with no writer from blocking the open.
    fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool nothing_there(int error) {
  return error == ENOENT || error == ENOTDIR;
}

bool link_there(int error) {
  return error == ELOOP;
}

ReadAt read_at(int fd, char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t done = ::pread(fd, data, size, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return ReadAt::kFailed;
    // Zero bytes means the file ended before the range was filled; a partial read just continues
    // from where it stopped.
    if (done == 0) return ReadAt::kShort;
    data += done;
    size -= static_cast<std::size_t>(done);
    offset += done;
  }
  return ReadAt::kWhole;
}

}  // namespace lf::batch

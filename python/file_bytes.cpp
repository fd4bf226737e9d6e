#include "file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/basics/owned_descriptor.hpp"

namespace lf::python {

FileRead read_regular_file(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Not blocking: a pipe without a writer must not hold the caller up before it is refused.
  const OwnedDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.fd() < 0) return {errno, false};
  struct stat about {};
  if (::fstat(file.fd(), &about) != 0) return {errno, false};
  if (S_ISDIR(about.st_mode)) return {EISDIR, false};
  if (!S_ISREG(about.st_mode)) return {0, true};
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.fd(), block, sizeof block);
    if (got == 0) return {};
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {errno, false};
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace lf::python

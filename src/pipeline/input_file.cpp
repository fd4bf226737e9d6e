#include "pipeline/input_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/conversion/open_input.hpp"
#include "core/text_in/read_interruption.hpp"

namespace lf::batch {
namespace {

Failure cannot_open(int error, const std::string& path) {
  return {open_problem(error, path), error};
}

int open_for_reading(const std::string& path, InputKinds kinds) {
  // Reading only, never creating: as the converter opens its input.
  int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
  if (kinds == InputKinds::kRegularFiles) flags |= O_NONBLOCK;
  // Opening a FIFO waits for its writer: a signal's handlers may stop the wait.
  for (;;) {
    const int fd = ::open(path.c_str(), flags);
    if (fd >= 0 || errno != EINTR) return fd;
    after_interrupted_call();
  }
}

}  // namespace

std::string open_problem(int error, const std::string& path) {
  std::string reason = open_failure_text(error, path);
  // Where the converter's words are the bare reason, a row among many names the path too.
  if (reason == std::strerror(error)) reason = "Cannot open '" + path + "': " + reason;
  return reason;
}

std::string not_regular(const std::string& path) {
  return "'" + path + "' is not a regular file";
}

OpenedInput open_standard_input() {
  const std::string name(kStandardInputName);
  OpenedInput input;
  input.file = OwnedDescriptor(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3));
  if (input.file.fd() < 0 || ::fstat(input.file.fd(), &input.about) != 0)
    input.failure = cannot_open(errno, name);
  else if (S_ISDIR(input.about.st_mode))
    input.failure = cannot_open(EISDIR, name);
  if (input.failure) input.file = OwnedDescriptor(-1);
  return input;
}

OpenedInput open_input_file(const std::string& path, InputKinds kinds) {
  OpenedInput input;
  input.file = OwnedDescriptor(open_for_reading(path, kinds));
  if (input.file.fd() < 0) {
    input.failure = cannot_open(errno, path);
    return input;
  }
  if (::fstat(input.file.fd(), &input.about) != 0) {
    input.failure = cannot_open(errno, path);
  } else if (S_ISDIR(input.about.st_mode)) {
    input.failure = cannot_open(EISDIR, path);
  } else if (kinds == InputKinds::kRegularFiles && !S_ISREG(input.about.st_mode)) {
    input.failure = Failure{not_regular(path), 0};
  }
  // On a regular file the non-blocking flag changes nothing, and a read that fails for any
  // reason is the conversion's to report.
  if (input.failure) input.file = OwnedDescriptor(-1);
  return input;
}

OpenedInput open_named_input(const std::string& path) {
  return path == kStandardInputName ? open_standard_input() : open_input_file(path);
}

}  // namespace lf::batch

/*
 * Collects an output in a temporary file and gives it its final name only after the writes and the
 * close have succeeded. open() must succeed before commit(), which reads the sink's remembered
 * error; fd_ is -1 whenever no file is open, which makes a repeated abandon() harmless.
 */
#include "batch/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace lf::batch {
namespace {

constexpr mode_t kOutputMode = 0666;  // less the process's file-creation mask

int create(const std::string& name) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kOutputMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string cannot_write(const std::string& path, int error) {
  return "Cannot write output '" + path + "': " + std::strerror(error);
}

}  // namespace

bool OutputFile::open(const std::string& path, std::string& problem) {
  abandon();
  path_ = path;
  temporary_ = path + tag_;
  fd_ = create(temporary_);
  if (fd_ < 0 && errno == ENOENT) {
    // The folders of a mirrored path are made the first time a file goes into them.
    std::error_code ignored;
    // A folder that cannot be made shows up as the failure of the second create(), whose errno is
    // the one reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    fd_ = create(temporary_);
  }
  if (fd_ < 0) {
    problem = cannot_write(path, errno);
    return false;
  }
  sink_.emplace(fd_);
  return true;
}

bool OutputFile::commit(std::string& problem) {
  int error = sink_->error();
  // The close can report a write error of its own, so it comes before the rename; an earlier write
  // error takes precedence.
  if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  fd_ = -1;
  if (error == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error == 0) return true;
  ::unlink(temporary_.c_str());
  problem = cannot_write(path_, error);
  return false;
}

void OutputFile::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
  fd_ = -1;
}

}  // namespace lf::batch

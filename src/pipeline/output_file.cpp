#include "pipeline/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "pipeline/temporary_name.hpp"

namespace lf::batch {
namespace {

constexpr mode_t kOutputMode = 0666;  // less the process's file-creation mask
// Another file at a fresh random name is next to impossible unless someone plants them; a
// few tries tell that apart from bad luck.
constexpr int kNameTries = 8;

int create_exclusively(const std::string& name) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                kOutputMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  if (folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string cannot_write(const std::string& path, int error) {
  return "Cannot write output '" + path + "': " + std::strerror(error);
}

bool OutputFile::open(const std::string& path, bool make_folders, std::string& problem) {
  abandon();
  path_ = path;
  const std::string folder = folder_of(path);
  int error = create_temporary(folder);
  if (fd_ < 0 && error == ENOENT && make_folders) {
    // The folders of a mirrored path are made the first time a file goes into them.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
      problem = "Cannot write output '" + path + "': cannot make the folder '" + folder +
                "': " + made.message();
      return false;
    }
    error = create_temporary(folder);
  }
  if (fd_ < 0) {
    problem = cannot_write(path, error);
    return false;
  }
  sink_.emplace(fd_);
  return true;
}

int OutputFile::create_temporary(const std::string& folder) {
  int error = 0;
  for (int attempt = 0; attempt < kNameTries && fd_ < 0; ++attempt) {
    temporary_ = joined(folder, new_temporary_name());
    fd_ = create_exclusively(temporary_);
    error = fd_ < 0 ? errno : 0;
    if (fd_ < 0 && error != EEXIST) break;
  }
  return error;
}

bool OutputFile::commit(std::string& problem) {
  int error = sink_->error();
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

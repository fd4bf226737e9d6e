#include "pipeline/normalized_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pipeline/output_file.hpp"

namespace lf::batch {
namespace {

enum class Standing { kNothing, kOurs, kForeign };

bool begins_with_marker(int fd) {
  std::string first(kNormalizedMarker.size() + 1, '\0');
  std::size_t got = 0;
  while (got < first.size()) {
    const ssize_t n = ::pread(fd, first.data() + got, first.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return first == std::string(kNormalizedMarker) + '\n';
}

// What stands at the path: a link, even a dangling one, a folder or a device is foreign.
Standing standing_at(int folder, const std::string& name) {
  const int fd =
      ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Standing::kNothing : Standing::kForeign;
  struct stat st;
  const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && begins_with_marker(fd);
  ::close(fd);
  return ours ? Standing::kOurs : Standing::kForeign;
}

}  // namespace

std::string normalized_path(const std::string& output) {
  constexpr std::string_view kOut = ".out";
  std::string path = output;
  if (path.ends_with(kOut)) path.resize(path.size() - kOut.size());
  return path + ".normalized.cif";
}

bool write_normalized(const files::Folder& folder, const std::string& path, std::string_view text,
                      bool force, const FileIdentities& inputs, std::string& problem) {
  const std::string name = files::last_part(path);
  const Standing standing = standing_at(folder.fd(), name);
  if (standing != Standing::kNothing) {
    // Whatever stands there, it may lead to an input, which is never written over.
    struct stat st;
    if (::fstatat(folder.fd(), name.c_str(), &st, 0) == 0 &&
        inputs.contains({st.st_dev, st.st_ino})) {
      problem = "Normalized file '" + path + "' is an input; not written";
      return false;
    }
    if (standing == Standing::kForeign && !force) {
      problem = "'" + path + "' exists and is not a normalized file of latticefiller-batch; " +
                "not written";
      return false;
    }
  }
  files::WholeFile file;
  int error = file.create(folder, name);
  if (error == 0) {
    file.sink().write(text.data(), text.size());
    error = file.commit(files::Placing::kReplace);
  }
  if (error == 0) return true;
  problem = cannot_write(path, error);
  return false;
}

}  // namespace lf::batch

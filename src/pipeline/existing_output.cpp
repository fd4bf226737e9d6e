#include "pipeline/existing_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "core/conversion/latticefiller.hpp"

namespace lf::batch {
namespace {

// Output lines are short: the last one lies well within this many bytes of the end.
constexpr std::size_t kTail = 512;

bool read_exactly(int fd, char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t done = ::pread(fd, data, size, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

bool begins_with_banner(int fd) {
  char first[kBanner.size() + 1];
  return read_exactly(fd, first, sizeof first, 0) &&
         std::string_view(first, sizeof first) == std::string(kBanner) + '\n';
}

bool last_line_is_end(int fd, off_t size) {
  char tail[kTail];
  const std::size_t length = static_cast<std::size_t>(std::min<off_t>(size, kTail));
  if (length < 2 || !read_exactly(fd, tail, length, size - static_cast<off_t>(length)))
    return false;
  std::string_view text(tail, length);
  if (text.back() != '\n') return false;
  text.remove_suffix(1);
  const std::size_t start = text.rfind('\n');
  if (start == std::string_view::npos) return false;
  return text.substr(start + 1).starts_with("$end");
}

}  // namespace

ExistingOutput look_at_output(int folder, const std::string& name) {
  ExistingOutput found;
  const int fd =
      ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Nothing there (a link, even a dangling one, is refused as ELOOP); otherwise a link or
    // something that cannot be read.
    if (errno != ENOENT && errno != ENOTDIR) found.kind = ExistingOutput::Kind::kForeign;
    return found;
  }
  struct stat st;
  found.kind = ExistingOutput::Kind::kForeign;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && begins_with_banner(fd)) {
    found.kind = ExistingOutput::Kind::kOurs;
    found.completed = last_line_is_end(fd, st.st_size);
    found.modified = st.st_mtim;
  }
  ::close(fd);
  return found;
}

}  // namespace lf::batch

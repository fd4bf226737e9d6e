#include "pipeline/existing_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "core/basics/owned_descriptor.hpp"
#include "core/conversion/latticefiller.hpp"
#include "pipeline/existing_file.hpp"

namespace lf::batch {
namespace {

// Output lines are short: the last one lies well within this many bytes of the end.
constexpr std::size_t kTail = 512;

// Whether the file begins with the banner line; kFailed leaves errno set.
ReadAt banner_at_start(int fd, bool& found) {
  char first[kBanner.size() + 1];
  const ReadAt read = read_at(fd, first, sizeof first, 0);
  found = read == ReadAt::kWhole &&
          std::string_view(first, sizeof first) == std::string(kBanner) + '\n';
  return read;
}

// Whether the last line begins with "$end"; kFailed leaves errno set.
ReadAt end_line_last(int fd, off_t size, bool& found) {
  found = false;
  char tail[kTail];
  const std::size_t length = static_cast<std::size_t>(std::min<off_t>(size, kTail));
  if (length < 2) return ReadAt::kShort;
  const ReadAt read = read_at(fd, tail, length, size - static_cast<off_t>(length));
  if (read != ReadAt::kWhole) return read;
  std::string_view text(tail, length);
  if (text.back() != '\n') return read;
  text.remove_suffix(1);
  const std::size_t start = text.rfind('\n');
  found = start != std::string_view::npos && text.substr(start + 1).starts_with("$end");
  return read;
}

}  // namespace

ExistingOutput look_at_output(int folder, const std::string& name, bool judge_completion) {
  ExistingOutput found;
  const OwnedDescriptor file(open_existing(folder, name));
  if (file.fd() < 0) {
    const int error = errno;
    if (nothing_there(error)) return found;
    // A link, even a dangling one, is someone else's; anything else could not be looked at.
    found.kind =
        link_there(error) ? ExistingOutput::Kind::kForeign : ExistingOutput::Kind::kUnreadable;
    found.error = error;
    return found;
  }
  found.kind = ExistingOutput::Kind::kForeign;
  struct stat st;
  if (::fstat(file.fd(), &st) != 0) return found;
  found.identified = true;
  found.device = st.st_dev;
  found.inode = st.st_ino;
  if (!S_ISREG(st.st_mode)) return found;
  bool banner = false;
  bool end = false;
  if (banner_at_start(file.fd(), banner) == ReadAt::kFailed ||
      (banner && judge_completion &&
       end_line_last(file.fd(), st.st_size, end) == ReadAt::kFailed)) {
    found.kind = ExistingOutput::Kind::kUnreadable;
    found.error = errno;
    return found;
  }
  if (!banner) return found;
  found.kind = ExistingOutput::Kind::kOurs;
  found.completed = end;
  found.modified = st.st_mtim;
  return found;
}

}  // namespace lf::batch

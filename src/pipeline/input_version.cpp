#include "pipeline/input_version.hpp"

namespace lf::batch {
namespace {

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::optional<struct timespec> version_stamp(const OpenedInput& opened) {
  struct stat now;
  if (::fstat(opened.file.fd(), &now) != 0) return {};
  const struct stat& then = opened.about;
  // A write changes the contents' time; a change of the status (a truncation undone, a time
  // set back by hand) its change time.
  if (now.st_size != then.st_size || !same_time(now.st_mtim, then.st_mtim) ||
      !same_time(now.st_ctim, then.st_ctim))
    return {};
  return then.st_mtim;
}

bool converted_from(const struct timespec& output_modified, const struct stat& input) {
  return same_time(output_modified, input.st_mtim);
}

}  // namespace lf::batch

#include "check/check_conversion.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "check/comparison.hpp"
#include "core/basics/owned_descriptor.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"

namespace lf::check {
namespace {

// The lengths the conversion read, in angstrom, to find the data block they come from.
std::optional<std::array<double, 3>> lengths_read(const RunRecord& record) {
  if (!record.cell_found) return std::nullopt;
  return std::array<double, 3>{record.cell_a * kBohr, record.cell_b * kBohr, record.cell_c * kBohr};
}

std::string open_failure(int error) {
  switch (error) {
    case ENOENT:
      return "it does not exist";
    case EACCES:
    case EPERM:
      return "permission denied";
    default:
      return std::strerror(error);
  }
}

std::string not_regular(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

std::string too_large(std::size_t size) {
  return "it is larger (" + std::to_string(size) + " bytes) than the " +
         std::to_string(kLargestCheckedFile >> 20) + " MiB the check reads";
}

}  // namespace

std::string read_checked_file(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Without waiting: opening a FIFO that has no writer would otherwise block for ever.
  const OwnedDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd() < 0) return open_failure(errno);
  // What was opened is judged, not what the name led to before.
  struct stat about;
  if (::fstat(file.fd(), &about) != 0) return std::strerror(errno);
  if (!S_ISREG(about.st_mode)) return not_regular(about.st_mode);
  const auto size = static_cast<std::size_t>(about.st_size);
  if (size > kLargestCheckedFile) return too_large(size);
  bytes.reserve(size);
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.fd(), block, sizeof block);
    if (got == 0) return {};
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::string("reading it failed: ") + std::strerror(errno);
    // A file that grows while it is read is held to the same limit.
    if (bytes.size() + static_cast<std::size_t>(got) > kLargestCheckedFile)
      return too_large(bytes.size() + static_cast<std::size_t>(got));
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

bool read_whole_file(const std::string& path, std::string& bytes) {
  return read_checked_file(path, bytes).empty();
}

RunOutcome check_conversion(std::string_view bytes, std::string_view name, CheckWorkspace& space,
                            FileCheck& result) {
  if (!space.record) space.record = std::make_unique<RunRecord>();
  NoTextSink discarded;
  const RunOutcome outcome = convert_bytes(bytes, false, discarded, *space.record);
  check_converted(bytes, name, *space.record, outcome, space, result);
  return outcome;
}

RunOutcome check_conversion(std::string_view bytes, CheckWorkspace& space, FileCheck& result) {
  return check_conversion(bytes, "file", space, result);
}

void check_converted(std::string_view bytes, std::string_view name, const RunRecord& record,
                     const RunOutcome& outcome, CheckWorkspace& space, FileCheck& result) {
  read_in_full(bytes, lengths_read(record), name, space.full);
  compare_readings({record, outcome, bytes}, space.full, space.room, result);
}

void check_converted(std::string_view bytes, const RunRecord& record, const RunOutcome& outcome,
                     CheckWorkspace& space, FileCheck& result) {
  check_converted(bytes, "file", record, outcome, space, result);
}

std::optional<RunOutcome> check_file(const std::string& path, CheckWorkspace& space,
                                     FileCheck& result) {
  const std::string why = read_checked_file(path, space.bytes);
  if (!why.empty()) {
    result.verdict = Verdict::kUnreadable;
    result.differences.assign(1, {Category::kUnreadable, 0, "unreadable", "unreadable",
                                  "the file cannot be read: " + why});
    return std::nullopt;
  }
  return check_conversion(space.bytes, path, space, result);
}

}  // namespace lf::check

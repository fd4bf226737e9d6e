#include "check/check_conversion.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "check/comparison.hpp"
#include "latticefiller/latticefiller.hpp"
#include "records/writer.hpp"

namespace lf::check {
namespace {

// The lengths the conversion read, in angstrom, to find the data block they come from.
std::optional<std::array<double, 3>> lengths_read(const ConversionState& record) {
  if (!record.cell_found) return std::nullopt;
  return std::array<double, 3>{record.cell_a * kBohr, record.cell_b * kBohr, record.cell_c * kBohr};
}

}  // namespace

// The whole of a regular file into `bytes`, whose room is reused from file to file.
bool read_whole_file(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat about;
  bool read_all = ::fstat(fd, &about) == 0 && S_ISREG(about.st_mode);
  bytes.clear();
  char block[1 << 16];
  while (read_all) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got == 0) break;
    if (got < 0)
      read_all = false;
    else
      bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return read_all;
}

void check_conversion(std::string_view bytes, CheckWorkspace& space, FileCheck& result) {
  if (!space.record) space.record = std::make_unique<ConversionState>();
  NullSink discarded;
  const RunOutcome outcome = convert_bytes(bytes, false, discarded, *space.record);
  check_converted(bytes, *space.record, outcome, space, result);
}

void check_converted(std::string_view bytes, const ConversionState& record,
                     const RunOutcome& outcome, CheckWorkspace& space, FileCheck& result) {
  read_in_full(bytes, lengths_read(record), space.full);
  compare_readings({record, outcome, bytes}, space.full, space.expansion, result);
}

void check_file(const std::string& path, CheckWorkspace& space, FileCheck& result) {
  if (!read_whole_file(path, space.bytes)) {
    result.verdict = Verdict::kUnreadable;
    result.differences.assign(
        1, {Category::kUnreadable, 0, "unreadable", "unreadable", "the file cannot be read"});
    return;
  }
  check_conversion(space.bytes, space, result);
}

}  // namespace lf::check

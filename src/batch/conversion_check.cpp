#include "batch/conversion_check.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "check/check_conversion.hpp"
#include "check/report.hpp"

namespace lf::batch {
namespace {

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

}  // namespace

struct ConversionCheck::Workspace {
  check::CheckWorkspace space;
  check::FileCheck result;
};

bool conversion_check_available() {
  return true;
}

ConversionCheck::ConversionCheck() : space_(std::make_unique<Workspace>()) {}

ConversionCheck::~ConversionCheck() = default;

std::string ConversionCheck::check(const std::string& path, const ConversionState& record,
                                   const RunOutcome& run) {
  if (!read_whole_file(path, space_->space.bytes))
    return std::string(check::category_name(check::Category::kUnreadable));
  check::FileCheck& result = space_->result;
  result.verdict = check::Verdict::kAgrees;
  result.differences.clear();
  check::check_converted(space_->space.bytes, record, run, space_->space, result);
  return check::categories_text(result);
}

}  // namespace lf::batch

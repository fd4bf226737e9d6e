#include "pipeline/conversion_check.hpp"

#include "check/check_conversion.hpp"
#include "check/report.hpp"

namespace lf::batch {

struct ConversionCheck::Workspace {
  check::CheckWorkspace space;
  check::FileCheck result;
  bool read = false;
};

bool conversion_check_available() {
  return true;
}

ConversionCheck::ConversionCheck() : space_(std::make_unique<Workspace>()) {}

ConversionCheck::~ConversionCheck() = default;

std::string ConversionCheck::check(const std::string& path, const RunRecord& record,
                                   const RunOutcome& run) {
  check::FileCheck& result = space_->result;
  const std::string why = check::read_checked_file(path, space_->space.bytes);
  space_->read = why.empty();
  if (!space_->read) {
    // Nothing of the previous file may be taken for this one's: not its verdict, not the
    // block it read.
    space_->space.full.block_name.clear();
    result.verdict = check::Verdict::kUnreadable;
    result.differences.assign(1, {check::Category::kUnreadable, 0, "unreadable", "unreadable",
                                  "the file cannot be read: " + why});
    return check::categories_text(result);
  }
  result.verdict = check::Verdict::kAgrees;
  result.differences.clear();
  check::check_converted(space_->space.bytes, path, record, run, space_->space, result);
  return check::categories_text(result);
}

std::string_view ConversionCheck::bytes_checked() const {
  return space_->read ? std::string_view(space_->space.bytes) : std::string_view();
}

std::string ConversionCheck::first_evidence() const {
  const std::vector<check::Difference>& differences = space_->result.differences;
  return differences.empty() ? std::string() : differences.front().evidence;
}

const check::FileCheck& ConversionCheck::last_check() const {
  return space_->result;
}

check::CheckWorkspace& ConversionCheck::workspace() {
  return space_->space;
}

}  // namespace lf::batch

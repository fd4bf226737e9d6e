/*
 * Checks a finished conversion against a separate reading of its input file. The workspace is
 * reused from file to file, so what bytes_checked and block_checked return describes the latest
 * check, and the view of the bytes holds only until the next one.
 */
#include "batch/conversion_check.hpp"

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

std::string ConversionCheck::check(const std::string& path, const ConversionState& record,
                                   const RunOutcome& run) {
  space_->read = check::read_whole_file(path, space_->space.bytes);
  if (!space_->read) return std::string(check::category_name(check::Category::kUnreadable));
  check::FileCheck& result = space_->result;
  // The result still carries the previous file's verdict and differences; unless reset, they could
  // be reported for this one.
  result.verdict = check::Verdict::kAgrees;
  result.differences.clear();
  check::check_converted(space_->space.bytes, path, record, run, space_->space, result);
  return check::categories_text(result);
}

std::string_view ConversionCheck::bytes_checked() const {
  return space_->read ? std::string_view(space_->space.bytes) : std::string_view();
}

std::string ConversionCheck::block_checked() const {
  return space_->read ? space_->space.full.block_name : std::string();
}

}  // namespace lf::batch

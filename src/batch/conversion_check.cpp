#include "batch/conversion_check.hpp"

#include "check/check_conversion.hpp"
#include "check/report.hpp"

namespace lf::batch {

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
  if (!check::read_whole_file(path, space_->space.bytes))
    return std::string(check::category_name(check::Category::kUnreadable));
  check::FileCheck& result = space_->result;
  result.verdict = check::Verdict::kAgrees;
  result.differences.clear();
  check::check_converted(space_->space.bytes, path, record, run, space_->space, result);
  return check::categories_text(result);
}

}  // namespace lf::batch

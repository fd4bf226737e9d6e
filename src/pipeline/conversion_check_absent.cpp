// The batch as built without gemmi's headers: no check, and --check is refused.
#include "pipeline/conversion_check.hpp"

namespace lf::batch {

struct ConversionCheck::Workspace {};

bool conversion_check_available() {
  return false;
}

ConversionCheck::ConversionCheck() = default;

ConversionCheck::~ConversionCheck() = default;

std::string ConversionCheck::check(const std::string&, const RunRecord&, const RunOutcome&) {
  return {};
}

std::string_view ConversionCheck::bytes_checked() const {
  return {};
}

std::string ConversionCheck::first_evidence() const {
  return {};
}

}  // namespace lf::batch

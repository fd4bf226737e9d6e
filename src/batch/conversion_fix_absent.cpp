// The batch as built without gemmi's headers: no fix, and --fix is refused.
#include "batch/conversion_fix.hpp"

namespace lf::batch {

struct ConversionFix::Workspace {};

bool conversion_fix_available() {
  return false;
}

ConversionFix::ConversionFix() = default;

ConversionFix::~ConversionFix() = default;

FixAttempt ConversionFix::attempt(std::string_view, const std::string&, bool, ConversionState&) {
  FixAttempt fix;
  fix.reason = "this latticefiller-batch was built without gemmi's headers";
  return fix;
}

}  // namespace lf::batch

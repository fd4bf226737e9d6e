// The batch as built without gemmi's headers: no fix, and --fix is refused.
#include "pipeline/conversion_fix.hpp"

namespace lf::batch {

bool conversion_fix_available() {
  return false;
}

bool fix_column_agrees(std::string_view) {
  return false;
}

FixAttempt fix_conversion(ConversionCheck&, const RunOutcome&, bool, RunRecord&, std::string_view) {
  FixAttempt attempt;
  attempt.summary = "not fixable: this latticefiller-batch was built without gemmi's headers";
  return attempt;
}

std::vector<StructureAttempt> fix_each_structure(ConversionCheck&, bool, RunRecord&,
                                                 std::string_view) {
  return {};
}

}  // namespace lf::batch

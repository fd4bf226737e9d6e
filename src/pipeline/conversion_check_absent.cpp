// The batch as built without gemmi's headers: no check, and --check is refused.
#include "pipeline/conversion_check.hpp"

namespace lf::batch {

struct ConversionCheck::Workspace {
  check::FileCheck result;
};

bool conversion_check_available() {
  return false;
}

ConversionCheck::ConversionCheck() : space_(std::make_unique<Workspace>()) {}

ConversionCheck::~ConversionCheck() = default;

const check::FileCheck& ConversionCheck::check(std::string_view, const std::string&,
                                               const RunRecord&, const RunOutcome&) {
  return space_->result;
}

std::vector<StructureCheck> ConversionCheck::each_structure(const std::string&, RunRecord&,
                                                            const AfterStructure&, bool) {
  return {};
}

const check::FileCheck& ConversionCheck::unreadable(const std::string&) {
  return space_->result;
}

const check::FileCheck& ConversionCheck::not_whole(const HeldInput&, std::size_t) {
  return space_->result;
}

// Without the check nothing needs the bytes beyond the conversion, which reads on from the
// file: holding little keeps memory low.
std::size_t ConversionCheck::largest_file() {
  return std::size_t{1} << 16;
}

std::string ConversionCheck::column_text(const check::FileCheck&) {
  return {};
}

std::string_view ConversionCheck::bytes_checked() const {
  return {};
}

const check::FileCheck& ConversionCheck::last_check() const {
  return space_->result;
}

std::string ConversionCheck::first_evidence() const {
  return {};
}

}  // namespace lf::batch

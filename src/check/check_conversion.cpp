/*
 * Sets a conversion of some bytes against a full reading of the same bytes. The routes differ in
 * who converts and in how the block is found, but each fills space.full first and then hands it to
 * compare_readings with the record and the outcome. The conversion must have finished by then,
 * since its record supplies the cell lengths that pick the block.
 */
#include "check/check_conversion.hpp"

#include <optional>
#include <string>

#include "check/comparison.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"

namespace lf::check {
namespace {

// The lengths the conversion read, in angstrom, to find the data block they come from.
std::optional<std::array<double, 3>> lengths_read(const RunRecord& record) {
  // Without a cell there are no lengths to match, so the reader is given none rather than the
  // record's unset values.
  if (!record.cell_found) return std::nullopt;
  return std::array<double, 3>{record.cell_a * kBohr, record.cell_b * kBohr, record.cell_c * kBohr};
}

}  // namespace

std::string too_large(std::size_t size) {
  return "it is larger (" + std::to_string(size) + " bytes) than the " +
         std::to_string(kLargestCheckedFile >> 20) + " MiB the check reads";
}

RunOutcome check_conversion(std::string_view bytes, std::string_view name, CheckWorkspace& space,
                            FileCheck& result) {
  // Made on first use, so a workspace whose callers bring their own record does not pay for one.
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

void check_converted_block(std::string_view block_text,
                           const std::shared_ptr<const gemmi::cif::Document>& document,
                           std::size_t index, const RunRecord& record, const RunOutcome& outcome,
                           CheckWorkspace& space, FileCheck& result) {
  // The index picks the block here, so no lengths are passed; it must be the block that block_text
  // was cut from, or two different structures are compared.
  read_block_in_full(document, index, space.full);
  compare_readings({record, outcome, block_text}, space.full, space.room, result);
}

void declare_unreadable(const std::string& reason, FileCheck& result) {
  result.verdict = Verdict::kUnreadable;
  // assign replaces differences left from an earlier file, so the reason stands alone in a reused
  // result.
  result.differences.assign(1, {Category::kUnreadable, 0, "unreadable", "unreadable", reason});
}

}  // namespace lf::check

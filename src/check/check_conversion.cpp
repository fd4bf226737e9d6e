#include "check/check_conversion.hpp"

#include <fstream>
#include <iterator>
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

bool read_whole_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

void check_conversion(std::string_view bytes, CheckWorkspace& space, FileCheck& result) {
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

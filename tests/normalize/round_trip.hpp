#pragma once
// The round trip of a normalized structure: its conversion compared with the full reading of
// the original block, the conversion's ending, and normalizing it again.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_conversion.hpp"
#include "check/comparison.hpp"
#include "check/report.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"
#include "normalize/normalize.hpp"

namespace lf::testing_normalize {

struct RoundTrip {
  Ending ending = Ending::kFailed;  // of the conversion of the normalized text
  std::string against_original;     // the check of that conversion against the original block
  std::string block_read;           // the block of the original the full reading took
  std::string again;                // the normalized text normalized again (or the refusal)
  // The check of the normalized text itself (every category, close atoms included).
  std::string against_itself;
};

inline std::string text_or_reason(const normalize::BlockResult& result) {
  if (const auto* refused = std::get_if<normalize::Refused>(&result))
    return "refused: " + refused->reason;
  return std::get<normalize::Normalized>(result).text;
}

// Converts `normalized` and compares what the conversion built with the full reading of
// `original`, in the block whose cell lengths the conversion read (`block_read`). Where the
// original lists no operations (a symbol names them), the full reading takes those of the
// normalized text, which the cases show separately.
inline RoundTrip round_trip(std::string_view original, std::string_view normalized) {
  RoundTrip trip;
  auto record = std::make_unique<RunRecord>();
  NullSink discarded;
  const RunOutcome outcome = convert_bytes(normalized, false, discarded, *record);
  trip.ending = outcome.ending;
  std::optional<std::array<double, 3>> lengths;
  if (record->cell_found)
    lengths = std::array<double, 3>{record->cell_a * kBohr, record->cell_b * kBohr,
                                    record->cell_c * kBohr};
  check::FullReading full;
  check::read_in_full(original, lengths, "original", full);
  trip.block_read = full.block_name;
  if (!full.operations && full.unreadable_operation.empty()) {
    check::FullReading plain;
    check::read_in_full(normalized, lengths, "normalized", plain);
    full.operations = plain.operations;
  }
  check::ComparisonRoom room;
  check::FileCheck result;
  check::compare_readings({*record, outcome, normalized}, full, room, result);
  // Findings about the original as a whole (several structures, of which the normalized text
  // holds one by design; atoms too close, which it keeps) are no misreading of the text.
  std::erase_if(result.differences,
                [](const check::Difference& d) { return !check::is_misreading(d.category); });
  if (result.differences.empty()) result.verdict = check::Verdict::kAgrees;
  trip.against_original = check::categories_text(result);
  trip.again = text_or_reason(normalize::normalize_bytes(normalized, std::nullopt));
  check::CheckWorkspace space;
  check::FileCheck itself;
  check::check_conversion(normalized, space, itself);
  trip.against_itself = check::categories_text(itself);
  return trip;
}

}  // namespace lf::testing_normalize

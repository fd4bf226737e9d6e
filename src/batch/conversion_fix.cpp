/*
 * Rewrites a file as normalized text, converts that text and accepts it only if the conversion
 * holds up. An attempt ends at the first obstacle: the normalizer refuses, the conversion differs
 * from the full reading of the text, or it does not run to its end. Each of these leaves `fixable`
 * false with a reason.
 */
#include "batch/conversion_fix.hpp"

#include <chrono>
#include <optional>
#include <variant>

#include "batch/normalized_file.hpp"
#include "check/check_conversion.hpp"
#include "check/report.hpp"
#include "latticefiller/latticefiller.hpp"
#include "normalize/normalize.hpp"
#include "records/writer.hpp"

namespace lf::batch {

struct ConversionFix::Workspace {
  check::CheckWorkspace space;
  check::FileCheck result;
};

bool conversion_fix_available() {
  return true;
}

ConversionFix::ConversionFix() : space_(std::make_unique<Workspace>()) {}

ConversionFix::~ConversionFix() = default;

FixAttempt ConversionFix::attempt(std::string_view bytes, const std::string& block, bool trace,
                                  ConversionState& record) {
  FixAttempt fix;
  const std::optional<std::string> name =
      block.empty() ? std::nullopt : std::optional<std::string>(block);
  normalize::BlockResult normalized = normalize::normalize_bytes(bytes, name);
  if (const auto* refused = std::get_if<normalize::Refused>(&normalized)) {
    fix.reason = refused->reason;
    return fix;
  }
  auto& plain = std::get<normalize::Normalized>(normalized);
  // The 1 is for the newline that puts the marker on a line of its own.
  fix.text.reserve(kNormalizedMarker.size() + 1 + plain.text.size());
  fix.text.append(kNormalizedMarker).append("\n").append(plain.text);
  fix.warnings = std::move(plain.warnings);

  // The normalizer is meant to write what the converter reads right; a text it does not is
  // not used.
  StringSink output;
  // Only the conversion is timed, not the normalizing before it or the check after it.
  const auto start = std::chrono::steady_clock::now();
  fix.run = convert_bytes(fix.text, trace, output, record);
  fix.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  // Moved before the verdict is known, so a rejected attempt still carries its output.
  fix.output = std::move(output.text);
  const RunOutcome& run = fix.run;
  check::FileCheck& result = space_->result;
  result.verdict = check::Verdict::kAgrees;
  result.differences.clear();
  check::check_converted(fix.text, record, run, space_->space, result);
  if (result.verdict != check::Verdict::kAgrees) {
    fix.reason =
        "its normalized text converts with differences too: " + check::categories_text(result);
    return fix;
  }
  if (run.ending != Ending::kComplete) {
    // Only the first line of the error is quoted; without a newline, find gives npos and substr
    // takes it all.
    fix.reason = "its normalized text does not convert to its end either: " +
                 run.standard_error.substr(0, run.standard_error.find('\n'));
    return fix;
  }
  fix.fixable = true;
  return fix;
}

}  // namespace lf::batch

#include "pipeline/fix/conversion_fix.hpp"

#include <optional>
#include <variant>

#include "check/report.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"
#include "normalize/normalize.hpp"

namespace lf::fix {
namespace {

std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The misreadings the rewriting mends; findings about the file itself are left out.
std::string what_was_wrong(const check::FileCheck& check, const RunOutcome& run) {
  check::FileCheck misread;
  for (const check::Difference& d : check.differences)
    if (check::is_misreading(d.category)) misread.differences.push_back(d);
  if (!misread.differences.empty()) return check::categories_text(misread);
  return std::string(ending_name(run.ending)) + ": " + first_line(run.standard_error);
}

// The block the full reader read, which is the structure the converter meant to convert; none
// (the file's only structure) when the full reader could not read the file.
std::optional<std::string> block_read(const check::CheckWorkspace& space) {
  if (space.full.block_name.empty()) return std::nullopt;
  return space.full.block_name;
}

// Why the plain form `text` is not to be converted instead; empty when it is.
std::string plain_form_fault(const std::string& text, RunRecord& record,
                             check::CheckWorkspace& space) {
  NoTextSink discarded;
  const RunOutcome run = convert_bytes(text, false, discarded, record);
  check::FileCheck result;
  check::check_converted(text, record, run, space, result);
  if (check::has_misreading(result))
    return "its normalized text converts with differences too: " + check::categories_text(result);
  if (run.ending != Ending::kComplete)
    return "its normalized text does not convert to its end either: " +
           first_line(run.standard_error);
  return {};
}

}  // namespace

bool converts_as_is(const check::FileCheck& check, const RunOutcome& run) {
  return !check::has_misreading(check) && run.ending == Ending::kComplete;
}

Fix decide_fix(std::string_view bytes, const check::FileCheck& check, const RunOutcome& run,
               RunRecord& record, check::CheckWorkspace& space, std::string_view header) {
  Fix fix;
  if (converts_as_is(check, run)) return fix;
  fix.wrong = what_was_wrong(check, run);
  fix.verdict = FixVerdict::kNotFixable;
  normalize::BlockResult normalized = normalize::normalize_bytes(bytes, block_read(space));
  if (const auto* refused = std::get_if<normalize::Refused>(&normalized)) {
    fix.reason = refused->reason;
    return fix;
  }
  auto& plain = std::get<normalize::Normalized>(normalized);
  std::string text;
  text.reserve(header.size() + plain.text.size());
  text.append(header).append(plain.text);
  fix.reason = plain_form_fault(text, record, space);
  if (!fix.reason.empty()) return fix;
  fix.verdict = FixVerdict::kFixed;
  fix.text = std::move(text);
  fix.warnings = std::move(plain.warnings);
  return fix;
}

std::string fix_summary(const Fix& fix) {
  switch (fix.verdict) {
    case FixVerdict::kAsIs:
      return "as-is";
    case FixVerdict::kNotFixable:
      return "not fixable: " + fix.reason;
    case FixVerdict::kFixed:
      break;
  }
  std::string text = "fixed (" + fix.wrong + ")";
  for (const std::string& warning : fix.warnings) text += "; warning: " + warning;
  return text;
}

}  // namespace lf::fix

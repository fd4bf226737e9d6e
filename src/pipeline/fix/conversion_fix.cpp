#include "pipeline/fix/conversion_fix.hpp"

#include <optional>
#include <variant>

#include "check/report.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"
#include "normalize/normalize.hpp"

namespace lf::fix {
namespace {

// The words that begin a summary of each verdict, and those that begin what remains.
constexpr std::string_view kAsIsWords = "as-is";
constexpr std::string_view kFixedWords = "fixed (";
constexpr std::string_view kRemainsWords = "; remains: ";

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

// The plain form of the block the full reader read; from the document the check read, so that
// the file is read in full once.
normalize::BlockResult plain_form(std::string_view bytes, const check::CheckWorkspace& space) {
  const std::optional<std::string> block = block_read(space);
  if (!space.full.document || !block) return normalize::normalize_bytes(bytes, block);
  std::vector<normalize::BlockResult> results =
      normalize::normalize_document(*space.full.document, block);
  return std::move(results.front());
}

// Why the plain form `text` is not to be converted instead (empty when it is), and what its
// check still finds.
struct PlainFormCheck {
  std::string fault;
  std::vector<check::Difference> remains;
};

PlainFormCheck check_plain_form(const std::string& text, RunRecord& record,
                                check::CheckWorkspace& space) {
  // Only the decision reads this conversion (a fixed text is converted again for its output), and
  // the check finds close atoms without the nearest distances: they are not measured.
  NoTextSink discarded(false);
  const RunOutcome run = convert_bytes(text, false, discarded, record);
  check::FileCheck result;
  check::check_converted(text, record, run, space, result);
  if (check::has_misreading(result))
    return {"its normalized text converts with differences too: " + check::categories_text(result),
            {}};
  if (run.ending != Ending::kComplete)
    return {
        "its normalized text does not convert to its end either: " + first_line(run.standard_error),
        {}};
  return {{}, std::move(result.differences)};
}

// "; remains: CATEGORY: EVIDENCE" for each category of `remains`, with its first evidence.
std::string remains_text(const std::vector<check::Difference>& remains) {
  std::string text;
  for (const check::Category category : check::kAllCategories) {
    for (const check::Difference& d : remains) {
      if (d.category != category) continue;
      text += kRemainsWords;
      text += check::category_name(category);
      text += ": " + first_line(d.evidence);
      break;
    }
  }
  return text;
}

}  // namespace

bool converts_as_is(const check::FileCheck& check, const RunOutcome& run) {
  return !check::has_misreading(check) && run.ending == Ending::kComplete;
}

std::vector<StructureFix> fix_each_structure(check::CheckWorkspace& space, RunRecord& record,
                                             std::string_view header) {
  // Kept here: each structure's check reads its own text into the workspace.
  const std::shared_ptr<const gemmi::cif::Document> document = space.full.document;
  std::vector<StructureFix> fixes;
  if (!document || space.full.blocks_with_sites < 2) return fixes;
  const std::string wrong(check::category_name(check::Category::kBlocks));
  for (normalize::BlockResult& plain : normalize::normalize_document(*document, std::nullopt)) {
    std::string block = std::visit([](const auto& r) { return r.block_name; }, plain);
    fixes.push_back(
        {std::move(block), fix_from_plain_form(std::move(plain), wrong, record, space, header)});
  }
  return fixes;
}

bool agrees_but_for_blocks(const Fix& fix) {
  if (fix.verdict == FixVerdict::kNotFixable) return false;
  for (const check::Difference& d : fix.remains)
    if (d.category != check::Category::kBlocks) return false;
  return true;
}

bool fully_agrees(const Fix& fix) {
  return fix.verdict != FixVerdict::kNotFixable && fix.remains.empty();
}

Fix decide_fix(std::string_view bytes, const check::FileCheck& check, const RunOutcome& run,
               RunRecord& record, check::CheckWorkspace& space, std::string_view header) {
  Fix fix;
  if (converts_as_is(check, run)) {
    fix.remains = check.differences;
    return fix;
  }
  return fix_from_plain_form(plain_form(bytes, space), what_was_wrong(check, run), record, space,
                             header);
}

Fix fix_from_plain_form(normalize::BlockResult normalized, std::string wrong, RunRecord& record,
                        check::CheckWorkspace& space, std::string_view header) {
  Fix fix;
  fix.wrong = std::move(wrong);
  fix.verdict = FixVerdict::kNotFixable;
  if (const auto* refused = std::get_if<normalize::Refused>(&normalized)) {
    fix.reason = refused->reason;
    return fix;
  }
  auto& plain = std::get<normalize::Normalized>(normalized);
  std::string text;
  text.reserve(header.size() + plain.text.size());
  text.append(header).append(plain.text);
  PlainFormCheck tried = check_plain_form(text, record, space);
  fix.reason = std::move(tried.fault);
  if (!fix.reason.empty()) return fix;
  fix.verdict = FixVerdict::kFixed;
  fix.remains = std::move(tried.remains);
  fix.text = std::move(text);
  fix.warnings = std::move(plain.warnings);
  return fix;
}

bool summary_agrees(std::string_view summary) {
  return (summary.starts_with(kAsIsWords) || summary.starts_with(kFixedWords)) &&
         summary.find(kRemainsWords) == std::string_view::npos;
}

std::string fix_summary(const Fix& fix) {
  switch (fix.verdict) {
    case FixVerdict::kAsIs:
      return std::string(kAsIsWords) + remains_text(fix.remains);
    case FixVerdict::kNotFixable:
      return "not fixable: " + fix.reason;
    case FixVerdict::kFixed:
      break;
  }
  std::string text = std::string(kFixedWords) + fix.wrong + ")";
  for (const std::string& warning : fix.warnings) text += "; warning: " + warning;
  return text + remains_text(fix.remains);
}

}  // namespace lf::fix

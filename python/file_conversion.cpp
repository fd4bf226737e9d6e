#include "file_conversion.hpp"

#include <utility>

#include "file_check.hpp"
#include "pipeline/fix/conversion_fix.hpp"
#include "result_drawing.hpp"

namespace lf::python {
namespace {

// The conversion of a file that was checked, with the check's bytes in `space`, replaced by
// that of its normalized text when the fix says so.
void fix_converted(bool trace, RunRecord& record, check::CheckWorkspace& space,
                   ConvertedFile& converted) {
  const fix::Fix fix =
      fix::decide_fix(space.bytes, *converted.check, converted.outcome, record, space);
  converted.fix = fix::fix_summary(fix);
  if (fix.verdict != fix::FixVerdict::kFixed) return;
  ConvertedFile fixed = convert_in_memory(fix.text, trace, record);
  fixed.check = std::move(converted.check);
  fixed.fix = std::move(converted.fix);
  fixed.normalized = std::move(fix.text);
  converted = std::move(fixed);
}

}  // namespace

ConvertedFile convert_file_as_asked(const std::string& path, const FileSettings& settings,
                                    RunRecord& record,
                                    std::unique_ptr<check::CheckWorkspace>& space) {
  ConvertedFile converted = convert_path(path, settings.trace, record);
  if (!(settings.check || settings.fix) || converted.outcome.open_error != 0) return converted;
  if (!space) space = std::make_unique<check::CheckWorkspace>();
  bool read = false;
  converted.check = check_converted_file(path, record, converted.outcome, *space, &read);
  if (read) keep_reading_for_drawing(record, *space, converted);
  if (!settings.fix) return converted;
  if (read)
    fix_converted(settings.trace, record, *space, converted);
  else
    converted.fix = "not fixable: cannot be read";
  return converted;
}

}  // namespace lf::python

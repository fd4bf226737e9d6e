#include "pipeline/file_converter.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/basics/escaped_text.hpp"
#include "pipeline/batch_report.hpp"
#include "pipeline/existing_output.hpp"
#include "pipeline/input_version.hpp"
#include "pipeline/normalized_file.hpp"

namespace lf::batch {

FileConverter::FileConverter(const BatchSettings& settings, const FileIdentities& input_files,
                             OutputFolders& folders, const EarlierSummary& earlier,
                             const std::unordered_set<std::string>& planned)
    : settings_(settings),
      input_files_(input_files),
      folders_(folders),
      earlier_(earlier),
      planned_(planned),
      job_(kNormalizedMarkerLine),
      job_settings_{settings.trace, settings.check, settings.fix} {}

FileResult FileConverter::convert(const InputEntry& input) {
  FileResult result;
  result.path = input.path;
  if (input.problem) {
    result.run = failed_run(*input.problem);
    return result;
  }
  const OpenedInput opened = open_input_file(input.path);
  if (opened.failure) {
    result.run = failed_run(*opened.failure);
    return result;
  }
  std::string problem;
  if (!output_.reach(input.output, folders_, problem)) {
    refuse_output(problem, result);
    return result;
  }
  int unreadable = 0;
  switch (output_state(opened, unreadable)) {
    case OutputState::kIsAnInput:
      refuse_output("Output '" + input.output + "' is an input; not written", result);
      return result;
    case OutputState::kNotOurs:
      refuse_output("'" + input.output + "' exists and is not a latticefiller output; not written",
                    result);
      return result;
    case OutputState::kUnreadable:
      refuse_output("Cannot read the existing output '" + input.output +
                        "': " + std::strerror(unreadable) + "; not written",
                    result);
      return result;
    case OutputState::kUpToDate:
      if (!checked_alike(input, result)) break;
      result.disposition = Disposition::kSkipped;
      result.output = input.output;
      return result;
    case OutputState::kToWrite:
      break;
  }
  convert_to_output(input, opened, result);
  return result;
}

FileConverter::OutputState FileConverter::output_state(const OpenedInput& opened,
                                                       int& unreadable) const {
  const ExistingOutput existing = look_at_output(output_.folder().fd(), output_.name());
  if (existing.kind == ExistingOutput::Kind::kNone) return OutputState::kToWrite;
  // Whatever stands there, it may lead to an input, which is never written over.
  struct stat output;
  if (::fstatat(output_.folder().fd(), output_.name().c_str(), &output, 0) == 0 &&
      input_files_.contains({output.st_dev, output.st_ino}))
    return OutputState::kIsAnInput;
  if (existing.kind != ExistingOutput::Kind::kOurs && settings_.force) return OutputState::kToWrite;
  if (existing.kind == ExistingOutput::Kind::kForeign) return OutputState::kNotOurs;
  if (existing.kind == ExistingOutput::Kind::kUnreadable) {
    unreadable = existing.error;
    return OutputState::kUnreadable;
  }
  // Only a whole run of the input as it is now is kept.
  if (settings_.skip_existing && existing.completed &&
      converted_from(existing.modified, opened.about))
    return OutputState::kUpToDate;
  return OutputState::kToWrite;
}

bool FileConverter::checked_alike(const InputEntry& input, FileResult& result) const {
  if (!settings_.check && !settings_.fix) return true;
  const EarlierRow* row = earlier_.row(input.path);
  // Checked, and fixed exactly when this batch fixes: a fixed output is not the conversion a
  // batch without --fix writes.
  if (row == nullptr || row->output != escaped(input.output) || row->check.empty() ||
      row->fix.empty() == settings_.fix)
    return false;
  result.check = row->check;
  result.verdict = row->check == ConversionCheck::agreeing_column() ? check::Verdict::kAgrees
                                                                    : check::Verdict::kDiffers;
  if (settings_.fix) {
    result.fix = unescaped(row->fix);
    result.fix_agrees = fix_column_agrees(result.fix);
  }
  return true;
}

void FileConverter::convert_to_output(const InputEntry& input, const OpenedInput& opened,
                                      FileResult& result) {
  std::string problem;
  if (!output_.open(problem)) {
    refuse_output(problem, result);
    return;
  }
  // The check and the fix work on the bytes the conversion read, before the output is
  // committed, since --fix may replace it.
  const AfterCheck drawn = [&](const RunRecord& record, const RunOutcome& run,
                               ConversionCheck* check) {
    result.run = run;
    if (check != nullptr) result.check = ConversionCheck::column_text(check->last_check());
    take_for_report(record, check, result);
  };
  bool file_agrees_but_for_blocks = false;
  JobResult done = job_.run(opened, input.path, job_settings_, output_.sink(),
                            settings_.report_path ? drawn : AfterCheck());
  result.run = std::move(done.run);
  result.read = done.read;
  result.microseconds = done.microseconds;
  if (done.check) {
    result.verdict = done.check->verdict;
    result.check = ConversionCheck::column_text(*done.check);
  }
  if (done.fix) {
    result.fix = done.fix->summary;
    result.fix_agrees = done.fix->agrees;
    file_agrees_but_for_blocks = done.fix->agrees_but_for_blocks;
    if (done.fix->fixed && !write_fixed(input, *done.fix, result)) return;
  }
  // A fixed file is drawn as converted from its normalized text.
  if (settings_.report_path && result.fixed)
    result.drawing = drawing_for_report(result, job_.record(), nullptr);
  // A run that could not read its input to its end leaves no output: what it wrote is not a
  // conversion of the file. Any other run, a failed one too, leaves exactly what the single run
  // writes to standard output.
  if (result.run.stop == StopReason::kReadFailed || result.run.stop == StopReason::kOpenFailed) {
    output_.abandon();
    return;
  }
  if (!output_.commit(version_stamp(opened), problem)) {
    refuse_output(problem, result);
    return;
  }
  result.output = input.output;
  if (settings_.fix) convert_each_structure(input, opened, result);
  // Each structure converted on its own settles that the file holds several.
  if (!result.structures.empty() && file_agrees_but_for_blocks) result.fix_agrees = true;
}

void FileConverter::take_for_report(const RunRecord& record, ConversionCheck* check,
                                    FileResult& result) {
  result.drawing = drawing_for_report(result, record, check);
  if (check != nullptr) result.evidence = check->first_evidence();
}

}  // namespace lf::batch

#include "pipeline/file_converter.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  placing_.reset();
  // Only a resume needs to know what stands at the name before converting; otherwise the
  // rename that will not replace tells whether anything does.
  if (settings_.skip_existing) {
    int unreadable = 0;
    const OutputState state = output_state(opened, unreadable);
    if (refused(state, unreadable, input.output, result)) return result;
    if (state == OutputState::kUpToDate && checked_alike(input, result)) {
      result.disposition = Disposition::kSkipped;
      result.output = input.output;
      return result;
    }
    placing_ = placing_for(state);
  }
  convert_to_output(input, opened, result);
  return result;
}

FileConverter::OutputState FileConverter::output_state(const OpenedInput& opened,
                                                       int& unreadable) const {
  const ExistingOutput existing =
      look_at_output(output_.folder().fd(), output_.name(), settings_.skip_existing);
  if (existing.kind == ExistingOutput::Kind::kNone) return OutputState::kToWrite;
  // Whatever stands there, it may lead to an input, which is never written over.
  struct stat output = {};
  const bool known = existing.identified ||
                     ::fstatat(output_.folder().fd(), output_.name().c_str(), &output, 0) == 0;
  const FileIdentity identity = existing.identified ? FileIdentity{existing.device, existing.inode}
                                                    : FileIdentity{output.st_dev, output.st_ino};
  if (known && input_files_.contains(identity)) return OutputState::kIsAnInput;
  if (existing.kind != ExistingOutput::Kind::kOurs && settings_.force)
    return OutputState::kToReplace;
  if (existing.kind == ExistingOutput::Kind::kForeign) return OutputState::kNotOurs;
  if (existing.kind == ExistingOutput::Kind::kUnreadable) {
    unreadable = existing.error;
    return OutputState::kUnreadable;
  }
  // Only a whole run of the input as it is now is kept.
  if (settings_.skip_existing && existing.completed &&
      converted_from(existing.modified, opened.about))
    return OutputState::kUpToDate;
  return OutputState::kToReplace;
}

bool FileConverter::refused(OutputState state, int unreadable, const std::string& output,
                            FileResult& result) {
  switch (state) {
    case OutputState::kIsAnInput:
      refuse_output("Output '" + output + "' is an input; not written", result);
      return true;
    case OutputState::kNotOurs:
      refuse_output("'" + output + "' exists and is not a latticefiller output; not written",
                    result);
      return true;
    case OutputState::kUnreadable:
      refuse_output("Cannot read the existing output '" + output +
                        "': " + std::strerror(unreadable) + "; not written",
                    result);
      return true;
    case OutputState::kToWrite:
    case OutputState::kToReplace:
    case OutputState::kUpToDate:
      return false;
  }
  return false;
}

files::Placing FileConverter::placing_for(OutputState state) {
  return state == OutputState::kToWrite ? files::Placing::kKeepExisting : files::Placing::kReplace;
}

bool FileConverter::may_write_output(const InputEntry& input, const OpenedInput& opened,
                                     FileResult& result) {
  if (placing_) return true;
  int unreadable = 0;
  const OutputState state = output_state(opened, unreadable);
  FileResult refusal;
  refusal.path = input.path;
  if (refused(state, unreadable, input.output, refusal)) {
    result = std::move(refusal);
    return false;
  }
  // An output kept from an earlier run that is found only now was converted again all the
  // same: the new one takes its place.
  placing_ = placing_for(state);
  return true;
}

bool FileConverter::place_output(const InputEntry& input, const OpenedInput& opened,
                                 FileResult& result) {
  const std::optional<struct timespec> stamp = version_stamp(opened);
  int error = output_.commit(placing_.value_or(files::Placing::kKeepExisting), stamp);
  if (error == EEXIST) {
    // Something stands at the name that nobody has looked at (or that came since).
    placing_.reset();
    if (!may_write_output(input, opened, result)) {
      output_.abandon();
      return false;
    }
    error = output_.commit(*placing_, stamp);
  }
  if (error == 0) return true;
  output_.abandon();
  refuse_output(cannot_write(input.output, error), result);
  return false;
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

bool FileConverter::open_output(const InputEntry& input, const OpenedInput& opened,
                                FileResult& result) {
  std::string problem;
  if (output_.open(problem)) return true;
  // Where something stands that may not be replaced, that is the reason.
  if (!may_write_output(input, opened, result)) return false;
  FileResult refusal;
  refusal.path = input.path;
  refuse_output(problem, refusal);
  result = std::move(refusal);
  return false;
}

void FileConverter::convert_to_output(const InputEntry& input, const OpenedInput& opened,
                                      FileResult& result) {
  // With --fix the output is the conversion or the conversion of the normalized text, known
  // only after the fix: the conversion is held until then, so that one temporary is written.
  // Otherwise it goes straight to the temporary.
  const bool hold = settings_.fix;
  if (!hold && !open_output(input, opened, result)) return;
  held_output_.text.clear();
  OutputSink& sink = hold ? static_cast<OutputSink&>(held_output_) : output_.sink();
  // The check and the fix work on the bytes the conversion read, before the output is
  // committed, since --fix may replace it.
  const AfterCheck drawn = [&](const RunRecord& record, const RunOutcome& run,
                               ConversionCheck* check) {
    result.run = run;
    if (check != nullptr) result.check = ConversionCheck::column_text(check->last_check());
    take_for_report(record, check, result);
  };
  bool file_agrees_but_for_blocks = false;
  JobResult done = job_.run(opened, input.path, job_settings_, sink,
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
    if (done.fix->fixed) {
      // The normalized file is written beside the output only where the output may go.
      if (!may_write_output(input, opened, result) ||
          !write_fixed(input, opened, *done.fix, result))
        return;
    }
  }
  // A fixed file is drawn as converted from its normalized text.
  if (settings_.report_path && result.fixed)
    result.drawing = drawing_for_report(result, job_.record(), nullptr);
  // A run that could not read its input to its end leaves no output: what it wrote is not a
  // conversion of the file. Any other run, a failed one too, leaves exactly what the single run
  // writes to standard output.
  if (result.run.stop == StopReason::kReadFailed || result.run.stop == StopReason::kOpenFailed) {
    // A refused output is still named as such rather than the read.
    may_write_output(input, opened, result);
    output_.abandon();
    return;
  }
  if (hold && !result.fixed) {
    if (!open_output(input, opened, result)) return;
    output_.sink().write(held_output_.text.data(), held_output_.text.size());
  }
  if (!place_output(input, opened, result)) return;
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

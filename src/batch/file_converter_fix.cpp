// FileConverter's part of --fix: a file whose check differs, or whose conversion ends before
// its end line, is converted from its normalized text instead, when that text converts to its
// end as it is read in full.
#include "batch/file_converter.hpp"
#include "batch/normalized_file.hpp"

namespace lf::batch {
namespace {

// What was wrong with the conversion of the file as it is: the categories in which it differs
// from the full reading, else how it ended short of its end line ("stopped: STOP symmetry op
// xyz").
std::string what_was_wrong(const FileResult& result) {
  if (check_differs(result)) return result.check;
  const std::string& text = result.run.standard_error;
  return std::string(outcome_name(result)) + ": " + text.substr(0, text.find('\n'));
}

std::string fixed_text(const std::string& wrong, const std::vector<std::string>& warnings) {
  std::string text = "fixed (" + wrong + ")";
  for (const std::string& warning : warnings) text += "; warning: " + warning;
  return text;
}

}  // namespace

bool FileConverter::fix_if_differs(const InputEntry& input, FileResult& result) {
  // A file the converter cannot read to its end may still be one the full reader reads: a
  // file with a space-group symbol and no operation list, for instance.
  if (!check_differs(result) && result.run.ending == Ending::kComplete) {
    result.fix = "as-is";
    return true;
  }
  FixAttempt attempt =
      fix_->attempt(check_->bytes_checked(), check_->block_checked(), settings_.trace, *record_);
  if (!attempt.fixable) {
    result.fix = "not fixable: " + attempt.reason;
    return true;
  }
  result.fix = fixed_text(what_was_wrong(result), attempt.warnings);
  result.fixed = true;
  // The normalized file first: an output converted from it never stands without it.
  std::string problem;
  if (!write_normalized(normalized_path(input.output), attempt.text, settings_.force, input_files_,
                        problem) ||
      !output_.open(input.output, false, problem)) {
    output_.abandon();
    refuse_output(problem, result);
    return false;
  }
  output_.sink().write(attempt.output.data(), attempt.output.size());
  result.run = std::move(attempt.run);
  result.microseconds = attempt.microseconds;
  return true;
}

}  // namespace lf::batch

// FileConverter's part of --fix: a file whose check differs, or whose conversion ends before
// its end line, is converted from its normalized text instead, when that text converts to its
// end as it is read in full. Which file is fixed, and the words of the fix column, are the
// rule every program that fixes shares; the batch adds the normalized file beside the output.
#include "pipeline/file_converter.hpp"
#include "pipeline/normalized_file.hpp"

namespace lf::batch {

bool FileConverter::fix_if_differs(const InputEntry& input, FileResult& result) {
  FixAttempt attempt = fix_conversion(*check_, result.run, settings_.trace, *record_);
  result.fix = std::move(attempt.summary);
  if (!attempt.fixed) return true;
  result.fixed = true;
  // The normalized file first: an output converted from it never stands without it.
  std::string problem;
  if (!write_normalized(output_.folder(), normalized_path(input.output), attempt.text,
                        settings_.force, input_files_, problem) ||
      !output_.open(problem)) {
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

// FileConverter's part of --fix: a file the fix converted from its normalized text gets that
// conversion as its output, and the normalized text beside it.
#include "pipeline/file_converter.hpp"
#include "pipeline/normalized_file.hpp"

namespace lf::batch {

bool FileConverter::write_fixed(const InputEntry& input, const OpenedInput& opened, FixAttempt& fix,
                                FileResult& result) {
  if (!open_output(input, opened, result)) return false;
  result.fixed = true;
  // The normalized file first: an output converted from it never stands without it.
  std::string problem;
  if (!write_normalized(output_.folder(), normalized_path(input.output), fix.text, settings_.force,
                        input_files_, problem)) {
    output_.abandon();
    refuse_output(problem, result);
    return false;
  }
  output_.sink().write(fix.output.data(), fix.output.size());
  result.run = std::move(fix.run);
  result.microseconds = fix.microseconds;
  return true;
}

}  // namespace lf::batch

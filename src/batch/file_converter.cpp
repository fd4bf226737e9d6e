/*
 * Converts one input at a time to its output file and records how that went. The state of the
 * output decides first whether to refuse, skip or write; writing goes through an output file that
 * is opened, filled and committed. The run record is reused, so the optional check has to read it
 * before the next conversion.
 */
#include "batch/file_converter.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "latticefiller/latticefiller.hpp"

namespace lf::batch {
namespace {

// Nanoseconds count only when the seconds are equal. Equal times are not newer, so such an output
// is converted again.
bool newer(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

// Process 4321 and worker 2 give ".tmp-4321-2".
std::string temporary_tag(unsigned worker) {
  return ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(worker);
}

FileConverter::FileConverter(const BatchSettings& settings, const FileIdentities& input_files,
                             unsigned worker)
    : settings_(settings),
      input_files_(input_files),
      record_(std::make_unique<ConversionState>()),
      output_(temporary_tag(worker)),
      check_(settings.check ? std::make_unique<ConversionCheck>() : nullptr) {}

FileResult FileConverter::convert(const InputEntry& input) {
  FileResult result;
  result.path = input.path;
  if (!input.problem.empty()) {
    result.run = failed_run(input.problem);
    return result;
  }
  switch (output_state(input)) {
    case OutputState::kIsAnInput:
      result.run = failed_run("Output '" + input.output + "' is an input; not written");
      result.output_failed = true;
      return result;
    case OutputState::kUpToDate:
      result.disposition = Disposition::kSkipped;
      return result;
    case OutputState::kToWrite:
      break;
  }
  const auto start = std::chrono::steady_clock::now();
  convert_to_output(input, result);
  result.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
  // The time is the conversion's alone; the check reads the file again afterwards.
  if (check_ && !result.output_failed)
    result.check = check_->check(input.path, *record_, result.run);
  return result;
}

FileConverter::OutputState FileConverter::output_state(const InputEntry& input) const {
  struct stat output;
  if (::stat(input.output.c_str(), &output) != 0) return OutputState::kToWrite;
  // Tested before skip_existing, so an output that is itself an input is refused even if it looks
  // up to date.
  if (input_files_.contains({output.st_dev, output.st_ino})) return OutputState::kIsAnInput;
  if (!settings_.skip_existing) return OutputState::kToWrite;
  struct stat source;
  // With no time to compare, the conversion is tried instead of the input being skipped.
  if (::stat(input.path.c_str(), &source) != 0) return OutputState::kToWrite;
  return newer(output.st_mtim, source.st_mtim) ? OutputState::kUpToDate : OutputState::kToWrite;
}

void FileConverter::convert_to_output(const InputEntry& input, FileResult& result) {
  std::string problem;
  if (!output_.open(input.output, problem)) {
    result.run = failed_run(problem);
    result.output_failed = true;
    return;
  }
  result.run = convert_file(input.path, settings_.trace, output_.sink(), *record_);
  // Commit follows however the conversion ended, and a run that stopped early keeps its own
  // ending. Only a failed commit replaces it, since the output is then not in place.
  if (!output_.commit(problem)) {
    result.run = failed_run(problem);
    result.output_failed = true;
  }
}

}  // namespace lf::batch

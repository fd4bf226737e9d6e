#include "pipeline/file_converter.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "core/conversion/latticefiller.hpp"
#include "pipeline/existing_output.hpp"
#include "pipeline/input_version.hpp"

namespace lf::batch {
namespace {

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() { ::close(fd_); }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

}  // namespace

FileConverter::FileConverter(const BatchSettings& settings, const FileIdentities& input_files,
                             OutputFolders& folders)
    : settings_(settings),
      input_files_(input_files),
      folders_(folders),
      record_(std::make_unique<RunRecord>()),
      check_(settings.check ? std::make_unique<ConversionCheck>() : nullptr) {}

FileResult FileConverter::convert(const InputEntry& input) {
  FileResult result;
  result.path = input.path;
  if (!input.problem.empty()) {
    result.run = failed_run(input.problem);
    return result;
  }
  const OpenedInput opened = open_input_file(input.path);
  if (opened.fd < 0) {
    result.run = failed_run(opened.problem);
    return result;
  }
  FdCloser closer(opened.fd);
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
      converted_from(existing.modified, opened.file))
    return OutputState::kUpToDate;
  return OutputState::kToWrite;
}

void FileConverter::convert_to_output(const InputEntry& input, const OpenedInput& opened,
                                      FileResult& result) {
  const auto start = std::chrono::steady_clock::now();
  std::string problem;
  if (!output_.open(problem)) {
    refuse_output(problem, result);
    return;
  }
  result.run = convert_open_file(opened.fd, input.path, settings_.trace, output_.sink(), *record_);
  result.read = true;
  result.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
  // The time is the conversion's alone; the check reads the file again afterwards, before the
  // output is committed, since --fix may replace it.
  if (check_) result.check = check_->check(input.path, *record_, result.run);
  if (settings_.fix && check_ && !fix_if_differs(input, result)) return;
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
}

}  // namespace lf::batch

/*
 * Takes one input through conversion, the optional check and the optional fix, with the held bytes
 * as their common ground. FileJob::run fills held_, converts from it onto the job's record and
 * passes control to check_and_fix when the settings ask for either step. The calls for single
 * structures work on what that run left in held_, the record and the check workspace, so they
 * belong after it and before the next input. check_file wraps the same path for a caller that
 * wants a verdict and no converted text.
 */
#include "pipeline/file_job.hpp"

#include "core/conversion/latticefiller.hpp"
#include "core/neighbours/neighbour_search.hpp"
#include "files/gzip_text.hpp"
#include "pipeline/compressed_input.hpp"

namespace lf::batch {
namespace {

// Only a regular file's st_size says how many bytes to expect; a pipe or a device gives 0.
std::size_t size_hint(const OpenedInput& input) {
  return S_ISREG(input.about.st_mode) ? static_cast<std::size_t>(input.about.st_size) : 0;
}

}  // namespace

std::int64_t microseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// The search memory is set up from the record's scratch, so record_ has to stay declared before
// search_memory_: members are initialised in the order of declaration. fix_header_ is only a view,
// so the caller's text must outlive the job.
FileJob::FileJob(std::string_view fix_header)
    : fix_header_(fix_header),
      record_(std::make_unique<RunRecord>()),
      search_memory_(set_up_search_memory(record_->scratch)) {}

FileJob::~FileJob() = default;

JobResult FileJob::run(const OpenedInput& input, const std::string& name,
                       const JobSettings& settings, OutputSink& output,
                       const AfterCheck& after_check) {
  JobResult result;
  const auto start = std::chrono::steady_clock::now();
  const int fd = input.file.fd();
  hold_input(fd, ConversionCheck::largest_file(), size_hint(input), held_);
  // The name decides whether the held bytes are taken as compressed, and this has to be settled
  // before the source is built on them.
  if (files::is_gzip_name(name)) hold_compressed_text(held_);
  HeldSource source(held_, fd);
  result.run = convert_source(source, name, settings.trace, output, *record_);
  result.read = true;
  // Taken before the check and the fix, so that neither counts in the conversion's time.
  result.microseconds = microseconds_since(start);
  // The fix works from the check's findings, so asking for the fix alone runs the check too.
  if (settings.check || settings.fix)
    check_and_fix(input, name, settings, after_check, result);
  else if (after_check)
    after_check(*record_, result.run, nullptr);
  return result;
}

void FileJob::check_and_fix(const OpenedInput& input, const std::string& name,
                            const JobSettings& settings, const AfterCheck& after_check,
                            JobResult& result) {
  if (!check_) check_ = std::make_unique<ConversionCheck>();
  // Bytes that are not held whole cannot be compared with a full reading, so the fix is refused
  // here without being tried.
  if (!held_.whole()) {
    result.check = check_->not_whole(held_, size_hint(input));
    if (after_check) after_check(*record_, result.run, check_.get());
    if (settings.fix) {
      result.fix.emplace();
      result.fix->summary = "not fixable: cannot be read";
    }
    return;
  }
  result.check = check_->check(held_.bytes, name, *record_, result.run);
  if (after_check) after_check(*record_, result.run, check_.get());
  if (!settings.fix) return;
  result.fix = fix_conversion(*check_, result.run, settings.trace, *record_, fix_header_);
}

std::vector<StructureAttempt> FileJob::each_structure(const JobSettings& settings) {
  // check_ is null until the first check, and each structure's text comes from the full reading
  // that a check leaves behind.
  if (!settings.fix || !check_ || !held_.whole()) return {};
  return fix_each_structure(*check_, settings.trace, *record_, fix_header_);
}

std::vector<StructureCheck> FileJob::check_each_structure(const std::string& name,
                                                          const AfterStructure& after,
                                                          bool keep_nearest) {
  if (!check_ || !held_.whole() || check_->bytes_checked().empty()) return {};
  return check_->each_structure(name, *record_, after, keep_nearest);
}

const check::FileCheck& FileJob::unreadable(const std::string& reason) {
  if (!check_) check_ = std::make_unique<ConversionCheck>();
  return check_->unreadable(reason);
}

std::optional<RunOutcome> check_file(const std::string& path, const std::optional<Failure>& problem,
                                     FileJob& job, check::FileCheck& result, bool keep_nearest) {
  // A problem the caller already knows of takes precedence, and the path is then not opened.
  std::optional<Failure> failure = problem;
  OpenedInput opened;
  if (!failure) {
    opened = open_named_input(path);
    failure = opened.failure;
  }
  if (failure) {
    result = job.unreadable(failure->reason);
    return std::nullopt;
  }
  NoTextSink discarded(keep_nearest);
  JobSettings checking;
  checking.check = true;
  JobResult done = job.run(opened, path, checking, discarded);
  // The check is present here because checking.check sends run through check_and_fix, which sets
  // it on both of its paths.
  result = std::move(*done.check);
  return std::move(done.run);
}

}  // namespace lf::batch

// Each input is read once: the conversion, the check and the fix all work on the bytes the
// file job read, never on the file opened again by its name. The job is given inputs that can
// be read only once (a pipe) under names that lead elsewhere; the programs are watched with
// inotify, which sees every opening of a file whoever makes it.
#include <sys/inotify.h>

#include <map>

#include "batch_helpers.hpp"
#include "check/check_conversion.hpp"
#include "check/report.hpp"
#include "core/conversion/latticefiller.hpp"
#include "pipeline/file_job.hpp"
#include "pipeline/normalized_file.hpp"

namespace batch_test {
namespace {

const fs::path kCheckCases = LATTICEFILLER_CHECK_CASES_DIR;
const fs::path kNormalizeCases = LATTICEFILLER_NORMALIZE_CASES_DIR;
const std::string kCheck = LATTICEFILLER_CHECK_PROGRAM;

// An opened input whose only bytes are `bytes`: a pipe, which gives them once.
lf::batch::OpenedInput pipe_input(const std::string& bytes) {
  lf::batch::OpenedInput input;
  int ends[2];
  if (::pipe(ends) != 0) return input;
  const ssize_t written = ::write(ends[1], bytes.data(), bytes.size());
  ::close(ends[1]);
  input.file = lf::OwnedDescriptor(ends[0]);
  if (written != static_cast<ssize_t>(bytes.size())) input.file = lf::OwnedDescriptor(-1);
  ::fstat(input.file.fd(), &input.about);
  return input;
}

struct JobCase {
  std::string name;
  std::string bytes;      // what the input holds
  std::string elsewhere;  // the file its name leads to now: other bytes, or none
  std::string fix;        // the fix column worked out for `bytes`
};

std::vector<JobCase> job_cases() {
  const std::string agrees = read_file(kCheckCases / "agrees.cif");
  const std::string label_symbols = read_file(kNormalizeCases / "label_symbols.cif");
  return {
      {"agrees", agrees, "", "as-is"},
      {"agrees", agrees, label_symbols, "as-is"},
      {"label_symbols", label_symbols, "", "fixed (element)"},
      {"label_symbols", label_symbols, agrees, "fixed (element)"},
  };
}

// The conversion, the check and the fix of the job are about the bytes it read, whatever the
// name leads to: the verdict is the one the single check gives those bytes, the output the one
// the single conversion writes.
TEST(FileJob, ConvertsChecksAndFixesTheBytesItRead) {
  Scratch scratch;
  lf::batch::FileJob job;
  lf::batch::JobSettings fixing;
  fixing.fix = true;
  for (const JobCase& c : job_cases()) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    const std::string name = (scratch / (c.name + ".cif")).string();
    fs::remove(name);
    if (!c.elsewhere.empty()) write_file(name, c.elsewhere);
    const lf::batch::OpenedInput input = pipe_input(c.bytes);
    ASSERT_GE(input.file.fd(), 0);
    lf::StringSink output;
    lf::batch::JobResult done = job.run(input, name, fixing, output);

    lf::StringSink single;
    lf::MemorySource source(c.bytes);
    auto record = std::make_unique<lf::RunRecord>();
    const lf::RunOutcome alone = lf::convert_source(source, name, false, single, *record);
    EXPECT_EQ(output.text, single.text) << c.name;
    EXPECT_EQ(done.run.standard_error, alone.standard_error) << c.name;

    lf::check::CheckWorkspace space;
    lf::check::FileCheck single_check;
    lf::check::check_converted(c.bytes, name, *record, alone, space, single_check);
    ASSERT_TRUE(done.check.has_value()) << c.name;
    EXPECT_EQ(done.check->verdict, single_check.verdict) << c.name;
    EXPECT_EQ(lf::check::categories_text(*done.check), lf::check::categories_text(single_check))
        << c.name;
    ASSERT_TRUE(done.fix.has_value()) << c.name;
    EXPECT_EQ(done.fix->summary, c.fix) << c.name;
  }
}

// Counts the openings of files while it lives.
class OpenWatch {
 public:
  explicit OpenWatch(const std::vector<fs::path>& files) : fd_(::inotify_init1(IN_NONBLOCK)) {
    for (const fs::path& file : files)
      names_[::inotify_add_watch(fd_, file.c_str(), IN_OPEN)] = file.filename().string();
  }
  ~OpenWatch() { ::close(fd_); }
  bool watching() const { return fd_ >= 0 && !names_.contains(-1); }

  // How often each file was opened, by file name.
  std::map<std::string, int> openings() {
    std::map<std::string, int> count;
    for (const auto& [watch, name] : names_) count[name] = 0;
    alignas(inotify_event) char events[1 << 14];
    for (ssize_t got; (got = ::read(fd_, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->mask & IN_OPEN) ++count[names_[event->wd]];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count;
  }

 private:
  int fd_;
  std::map<int, std::string> names_;
};

std::vector<fs::path> write_inputs(const Scratch& scratch) {
  std::vector<fs::path> inputs;
  for (const JobCase& c : job_cases()) {
    if (!c.elsewhere.empty()) continue;
    inputs.push_back(scratch / ("in/" + c.name + ".cif"));
    write_file(inputs.back(), c.bytes);
  }
  inputs.push_back(scratch / "in/hall_only.cif");
  write_file(inputs.back(), read_file(kNormalizeCases / "hall_only.cif"));
  return inputs;
}

TEST(OneRead, TheBatchWithTheFixOpensEachInputOnce) {
  Scratch scratch;
  const std::vector<fs::path> inputs = write_inputs(scratch);
  OpenWatch watch(inputs);
  ASSERT_TRUE(watch.watching());
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "-j", "2", "--fix", "--out", "out", "in"}).status, 0);
  for (const auto& [name, count] : watch.openings()) EXPECT_EQ(count, 1) << name;
  // It did fix what needed fixing.
  EXPECT_TRUE(fs::exists(scratch / "out/in/label_symbols.normalized.cif"));
}

TEST(OneRead, TheCheckOpensEachFileOnceUnderAllItsNames) {
  Scratch scratch;
  const std::vector<fs::path> inputs = write_inputs(scratch);
  OpenWatch watch(inputs);
  ASSERT_TRUE(watch.watching());
  const std::string agrees = inputs.front().string();
  const RunResult checked =
      run({kCheck, "in/agrees.cif", "./in/agrees.cif", agrees, "in"}, {scratch.path()});
  EXPECT_EQ(checked.status, 1);  // label_symbols differs
  for (const auto& [name, count] : watch.openings()) EXPECT_EQ(count, 1) << name;
  // One line for the file named three ways and found in its folder.
  EXPECT_EQ(checked.standard_output.find("agrees.cif: agrees"),
            checked.standard_output.rfind("agrees.cif: agrees"))
      << checked.standard_output;
}

}  // namespace
}  // namespace batch_test

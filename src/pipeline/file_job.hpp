#pragma once
// One input, the one way the batch, the check and the Python module take it: its bytes are
// read once, and the conversion, the check against a full reading and the fix all work on
// those bytes, so that a verdict is always about the bytes converted. One job per thread keeps
// its run record, its check workspace and the room for the bytes from input to input.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/difference.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"
#include "core/text_in/held_input.hpp"
#include "core/text_out/writer.hpp"
#include "pipeline/conversion_check.hpp"
#include "pipeline/conversion_fix.hpp"
#include "pipeline/input_file.hpp"

namespace lf::batch {

struct JobSettings {
  bool trace = false;  // the conversion in trace mode ("-c")
  bool check = false;  // compare the conversion with a full reading of the same bytes
  bool fix = false;    // with the check: convert the normalized text of a file that needs it
};

// What became of one input.
struct JobResult {
  RunOutcome run;                         // the conversion of the input itself
  bool read = false;                      // the conversion read the input
  std::int64_t microseconds = 0;          // the conversion's time
  std::optional<check::FileCheck> check;  // with the check or the fix
  std::optional<FixAttempt> fix;          // with the fix; a fixed file's output and run are here
};

// Called after the conversion of the input itself and its check (`check`, null without one),
// before any fix, while the record holds that conversion.
using AfterCheck = std::function<void(const RunRecord&, const RunOutcome&, ConversionCheck*)>;

class FileJob {
 public:
  // `fix_header` is put in front of every normalized text (the batch's marker line; nothing
  // for the module). Throws std::bad_alloc when there is no memory for the run record. The
  // neighbour search's memory is set up here, at the size the largest cell needs, before any
  // work, so that no conversion maps it again.
  explicit FileJob(std::string_view fix_header = {});
  ~FileJob();
  FileJob(const FileJob&) = delete;
  FileJob& operator=(const FileJob&) = delete;

  // Reads the opened input once and converts its bytes into `output` as the converter run on
  // `name` does, then checks and fixes those bytes as the settings ask. A fixed file's own
  // output stays in `output`; the fixed output is the fix's.
  JobResult run(const OpenedInput& input, const std::string& name, const JobSettings& settings,
                OutputSink& output, const AfterCheck& after_check = {});

  // The record of the last conversion made (the normalized text's, when fixed).
  const RunRecord& record() const { return *record_; }
  // The same record, for a conversion of bytes from memory made beside the job's own.
  RunRecord& record() { return *record_; }
  // After a run with the fix, for an input that holds several structures: each of them
  // converted from its own normalized text (none for an input of one structure). The record then
  // holds the last of them.
  std::vector<StructureAttempt> each_structure(const JobSettings& settings);

  // After a run with the check, for an input that holds several structures: each of them
  // checked on its own text, in file order (none for an input of one structure, or one not
  // read whole). `after` is called after each, while the record and the check workspace hold
  // it; they then hold the last of them. Without `keep_nearest` the record's nearest distances
  // are not measured.
  std::vector<StructureCheck> check_each_structure(const std::string& name,
                                                   const AfterStructure& after = {},
                                                   bool keep_nearest = true);

  // The check of a file that cannot be taken, for `reason`.
  const check::FileCheck& unreadable(const std::string& reason);
  // The workspace of the last check, with its full reading; only after a check, in a build
  // with the check.
  const check::CheckWorkspace& check_workspace() const { return check_->workspace(); }
  // The bytes of the last input read.
  std::string_view bytes() const { return held_.bytes; }
  // Whether the neighbour search's memory could be had; without it a large cell is searched
  // exhaustively, far more slowly.
  bool has_search_memory() const { return search_memory_; }

 private:
  void check_and_fix(const OpenedInput& input, const std::string& name, const JobSettings& settings,
                     const AfterCheck& after_check, JobResult& result);

  std::string_view fix_header_;
  std::unique_ptr<RunRecord> record_;
  bool search_memory_ = false;
  HeldInput held_;
  std::unique_ptr<ConversionCheck> check_;  // made by the first check
};

// The check of the file at `path` as latticefiller-check makes it, with `job`: its bytes, read
// once, converted and read in full. A file that cannot be taken (`problem`, such as what the
// search for inputs found; else its opening) is unreadable, with the reason.
// Returns how the conversion ended (what it built stays on the job's record), or nothing for
// a file that could not be taken. Without `keep_nearest` the record's nearest distances are not
// measured (the check does without them).
std::optional<RunOutcome> check_file(const std::string& path, const std::optional<Failure>& problem,
                                     FileJob& job, check::FileCheck& result,
                                     bool keep_nearest = true);

// The microseconds since `start`.
std::int64_t microseconds_since(std::chrono::steady_clock::time_point start);

}  // namespace lf::batch

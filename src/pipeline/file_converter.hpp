#pragma once
// One worker's conversions: each input to its output file, through one file job kept for all
// of them.
#include <string>
#include <unordered_set>

#include "pipeline/batch_settings.hpp"
#include "pipeline/earlier_summary.hpp"
#include "pipeline/file_job.hpp"
#include "pipeline/file_result.hpp"
#include "pipeline/input_discovery.hpp"
#include "pipeline/input_file.hpp"
#include "pipeline/output_file.hpp"

namespace lf::batch {

// "a/x.BLOCK.out" for the output "a/x.out" and the block BLOCK (a name that could lead
// elsewhere written with '_' for its other characters).
std::string structure_output(const std::string& output, const std::string& block);

class FileConverter {
 public:
  // `input_files` are all the inputs of the batch, which no output may replace; `folders` are
  // shared by the workers. Throws std::bad_alloc when there is no memory for the run record.
  FileConverter(const BatchSettings& settings, const FileIdentities& input_files,
                OutputFolders& folders, const EarlierSummary& earlier,
                const std::unordered_set<std::string>& planned);

  FileResult convert(const InputEntry& input);
  // Whether the neighbour search's memory was had (file_job.hpp).
  bool has_search_memory() const { return job_.has_search_memory(); }

 private:
  // Why the output is not written, if it is not.
  enum class OutputState { kToWrite, kIsAnInput, kNotOurs, kUnreadable, kUpToDate };
  // What to do about the output reached for the input opened; for kUnreadable, `unreadable` is
  // the system's reason.
  OutputState output_state(const OpenedInput& opened, int& unreadable) const;
  void convert_to_output(const InputEntry& input, const OpenedInput& opened, FileResult& result);
  // With --check or --fix, for an output kept from an earlier run: whether the earlier row says
  // it was checked (and fixed) as this batch checks, and then its check and fix, taken into
  // `result`. Without them every output that is up to date is kept.
  bool checked_alike(const InputEntry& input, FileResult& result) const;
  // With --fix, for a file of several structures: each of them to an output of its own, and a
  // row each in `result.structures`.
  void convert_each_structure(const InputEntry& input, const OpenedInput& opened,
                              FileResult& result);
  void write_structure(const InputEntry& input, const OpenedInput& opened, StructureAttempt& each,
                       FileResult& row);
  // With --fix, after the check: the output of a file that was fixed is its normalized text's
  // conversion, and the normalized text is written beside it. False when an output is refused
  // (`result` says why).
  bool write_fixed(const InputEntry& input, FixAttempt& fix, FileResult& result);
  // With --report: the drawing of the conversion just made (and checked) and the first line of
  // the check's evidence, while `record` holds it.
  void take_for_report(const RunRecord& record, ConversionCheck* check, FileResult& result);

  const BatchSettings& settings_;
  const FileIdentities& input_files_;
  OutputFolders& folders_;
  const EarlierSummary& earlier_;
  const std::unordered_set<std::string>& planned_;  // every input's own output
  FileJob job_;
  const JobSettings job_settings_;
  OutputFile output_;
};

}  // namespace lf::batch

#pragma once
// One worker's conversions: each input to its output file, through one file job kept for all
// of them.
#include <optional>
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
  // What becomes of the name of the output: written (nothing stands there), replaced, or why it
  // is not written.
  enum class OutputState { kToWrite, kToReplace, kIsAnInput, kNotOurs, kUnreadable, kUpToDate };
  // What to do about the output reached for the input opened; for kUnreadable, `unreadable` is
  // the system's reason.
  OutputState output_state(const OpenedInput& opened, int& unreadable) const;
  // The placing of a state that lets the output be written: over what stands there, or only
  // where nothing does.
  static files::Placing placing_for(OutputState state);
  // Writes the refusal of the output `output` in the state `state` into `result`; false for a
  // state that lets it be written.
  static bool refused(OutputState state, int unreadable, const std::string& output,
                      FileResult& result);
  // Unless the output's name was looked at already for this input: looks, and when the output
  // may not be written, makes `result` the refusal alone, as if nothing had been converted.
  // Whether it may be written.
  bool may_write_output(const InputEntry& input, const OpenedInput& opened, FileResult& result);
  // Renames the output's temporary into place: only where nothing stands unless what stands
  // there was looked at, and looked at only when the rename finds something there. False when
  // the output is refused or cannot be written (`result` says why).
  bool place_output(const InputEntry& input, const OpenedInput& opened, FileResult& result);
  // Creates the output's temporary; when it cannot be, makes `result` the refusal alone (what
  // stands at the name if it may not be replaced, else the reason) and says false.
  bool open_output(const InputEntry& input, const OpenedInput& opened, FileResult& result);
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
  // conversion, written to the output's temporary, and the normalized text is written beside it.
  // False when an output is refused (`result` says why).
  bool write_fixed(const InputEntry& input, const OpenedInput& opened, FixAttempt& fix,
                   FileResult& result);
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
  StringSink held_output_;  // with --fix, the conversion until the fix says which output it is
  // How the output of the input at hand is placed, once what stands at its name was looked at.
  std::optional<files::Placing> placing_;
};

}  // namespace lf::batch

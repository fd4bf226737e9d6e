#pragma once
// One worker's conversions: each input to its output file, on one run record kept for all of
// them.
#include <memory>
#include <string>

#include "core/run/run_record.hpp"
#include "pipeline/batch_settings.hpp"
#include "pipeline/conversion_check.hpp"
#include "pipeline/conversion_fix.hpp"
#include "pipeline/file_result.hpp"
#include "pipeline/input_discovery.hpp"
#include "pipeline/input_file.hpp"
#include "pipeline/output_file.hpp"

namespace lf::batch {

class FileConverter {
 public:
  // `input_files` are all the inputs of the batch, which no output may replace; `folders` are
  // shared by the workers. Throws std::bad_alloc when there is no memory for the run record.
  FileConverter(const BatchSettings& settings, const FileIdentities& input_files,
                OutputFolders& folders);

  FileResult convert(const InputEntry& input);

 private:
  // Why the output is not written, if it is not.
  enum class OutputState { kToWrite, kIsAnInput, kNotOurs, kUnreadable, kUpToDate };
  // What to do about the output reached for the input opened; for kUnreadable, `unreadable` is
  // the system's reason.
  OutputState output_state(const OpenedInput& opened, int& unreadable) const;
  void convert_to_output(const InputEntry& input, const OpenedInput& opened, FileResult& result);
  // With --fix, after the check: a file that differs, or whose run ended short of its end
  // line, is converted again, into the output still open, from its normalized text, which is
  // written beside the output. False when an output is refused (`result` says why).
  bool fix_if_differs(const InputEntry& input, FileResult& result);

  const BatchSettings& settings_;
  const FileIdentities& input_files_;
  OutputFolders& folders_;
  std::unique_ptr<RunRecord> record_;
  OutputFile output_;
  std::unique_ptr<ConversionCheck> check_;  // only with --check
};

}  // namespace lf::batch

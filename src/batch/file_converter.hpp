#pragma once
// One worker's conversions: each input to its output file, on one run record kept for all of
// them.
#include <memory>
#include <string>

#include "batch/batch_settings.hpp"
#include "batch/conversion_check.hpp"
#include "batch/file_result.hpp"
#include "batch/input_discovery.hpp"
#include "batch/output_file.hpp"
#include "run/conversion_state.hpp"

namespace lf::batch {

class FileConverter {
 public:
  // `input_files` are all the inputs of the batch, which no output may replace; `worker`
  // tells this worker's temporary files from the others'.
  FileConverter(const BatchSettings& settings, const FileIdentities& input_files, unsigned worker);

  FileResult convert(const InputEntry& input);

 private:
  // The reason the output must not be written, or why the input is already done.
  enum class OutputState { kToWrite, kIsAnInput, kUpToDate };
  OutputState output_state(const InputEntry& input) const;
  void convert_to_output(const InputEntry& input, FileResult& result);

  const BatchSettings& settings_;
  const FileIdentities& input_files_;
  std::unique_ptr<ConversionState> record_;
  OutputFile output_;
  std::unique_ptr<ConversionCheck> check_;  // only with --check
};

// The suffix of a temporary output name: unique to the process and the worker.
std::string temporary_tag(unsigned worker);

}  // namespace lf::batch

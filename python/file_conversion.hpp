#pragma once
// One file as convert, check and convert_many take it: the pipeline's file job, whose one read
// of the file serves the conversion, the check against a full reading and the fix, with what
// Python hands over copied out of the job's record.
#include <optional>
#include <string>
#include <vector>

#include "converted_file.hpp"
#include "pipeline/file_job.hpp"

namespace lf::python {

using FileSettings = batch::JobSettings;

// Converts the file at `path` with `job` (read as the converter reads it: a pipe or a FIFO
// too), and checks and fixes it as asked. A file that cannot be opened is a failed run whose
// open_error says why; it is neither checked nor fixed.
ConvertedFile convert_file_as_asked(const std::string& path, const FileSettings& settings,
                                    batch::FileJob& job);

// Every structure of the file at `path`, as latticefiller-batch --fix converts them: a file of
// several, each from its own normalized text (a structure that cannot be had so is a failed
// run saying why), in file order; a file of one structure, as convert_file_as_asked with the fix
// converts it. Only the structure named `block` when one is given (none when the file has no
// such structure, a file of one structure included). A file that cannot be opened is one failed run
// whose open_error says why.
std::vector<ConvertedFile> convert_each_structure(const std::string& path, bool trace,
                                                  const std::optional<std::string>& block,
                                                  batch::FileJob& job);

}  // namespace lf::python

#pragma once
// One file as convert, check and convert_many take it: the pipeline's file job, whose one read
// of the file serves the conversion, the check against a full reading and the fix, with what
// Python hands over copied out of the job's record.
#include <string>

#include "converted_file.hpp"
#include "pipeline/file_job.hpp"

namespace lf::python {

using FileSettings = batch::JobSettings;

// Converts the file at `path` with `job` (read as the converter reads it: a pipe or a FIFO
// too), and checks and fixes it as asked. A file that cannot be opened is a failed run whose
// open_error says why; it is neither checked nor fixed.
ConvertedFile convert_file_as_asked(const std::string& path, const FileSettings& settings,
                                    batch::FileJob& job);

}  // namespace lf::python

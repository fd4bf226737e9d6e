#pragma once
// The check of a file the module has just converted: a full reading of the same file,
// compared with what the conversion left on its record.
#include <string>

#include "check/check_conversion.hpp"
#include "check/difference.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"

namespace lf::python {

// The differences between the conversion of the file at `path` (left on `record`, ended with
// `outcome`) and the full reading of the file, whose bytes are left in `space.bytes`; a file
// whose bytes cannot be read is unreadable as the check program reports it, and leaves
// `bytes_read` false.
check::FileCheck check_converted_file(const std::string& path, const RunRecord& record,
                                      const RunOutcome& outcome, check::CheckWorkspace& space,
                                      bool* bytes_read = nullptr);

}  // namespace lf::python

#pragma once
// One file as convert and convert_many convert it: converted as the command line does, then,
// when asked, checked against a full reading and fixed (converted from its normalized text
// when it converts wrongly as it is).
#include <memory>
#include <string>

#include "check/check_conversion.hpp"
#include "converted_file.hpp"
#include "core/run/run_record.hpp"

namespace lf::python {

struct FileSettings {
  bool trace = false;
  bool check = false;
  bool fix = false;
};

// Converts the file at `path` on `record`; the check and the fix use `space`, made when first
// needed. A file that cannot be opened is neither checked nor fixed.
ConvertedFile convert_file_as_asked(const std::string& path, const FileSettings& settings,
                                    RunRecord& record,
                                    std::unique_ptr<check::CheckWorkspace>& space);

}  // namespace lf::python

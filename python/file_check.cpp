#include "file_check.hpp"

namespace lf::python {

check::FileCheck check_converted_file(const std::string& path, const RunRecord& record,
                                      const RunOutcome& outcome, check::CheckWorkspace& space,
                                      bool* bytes_read) {
  check::FileCheck result;
  const bool read = check::read_whole_file(path, space.bytes);
  if (bytes_read != nullptr) *bytes_read = read;
  if (read)
    check::check_converted(space.bytes, record, outcome, space, result);
  else
    check::check_file(path, space, result);  // says, in its own terms, that it cannot be read
  return result;
}

}  // namespace lf::python

#pragma once
// The check of one file: the conversion and a full CIF reading of the same bytes, compared.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/cell_expansion.hpp"
#include "check/comparison.hpp"
#include "check/difference.hpp"
#include "check/full_reading.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"

namespace lf::check {

// Everything a check needs besides the file, kept from file to file (one per thread).
struct CheckWorkspace {
  std::unique_ptr<RunRecord> record;  // made by the first check that converts
  FullReading full;
  ComparisonRoom room;  // the comparison's memory
  std::string bytes;
};

// The largest file the check reads. A full reading holds every value of the file and needs
// about 23 times the file's size in memory (296 MB for a file of 12.7 MB); 16 MiB keeps a check
// under about 400 MB, and a file of 10000 site rows (the most the conversion takes) is well
// under 1 MiB.
inline constexpr std::size_t kLargestCheckedFile = std::size_t{16} << 20;

// Converts `bytes` (the conversion's output is not kept), reads them in full and compares. The
// full reader's messages name the file `name`. Returns how the conversion ended; what it built
// stays on the workspace's record.
RunOutcome check_conversion(std::string_view bytes, std::string_view name, CheckWorkspace& space,
                            FileCheck& result);
RunOutcome check_conversion(std::string_view bytes, CheckWorkspace& space, FileCheck& result);

// For a caller that has converted `bytes` already, on `record`, which ended with `outcome`:
// reads them in full and compares (the workspace's own record is not used).
void check_converted(std::string_view bytes, std::string_view name, const RunRecord& record,
                     const RunOutcome& outcome, CheckWorkspace& space, FileCheck& result);
void check_converted(std::string_view bytes, const RunRecord& record, const RunOutcome& outcome,
                     CheckWorkspace& space, FileCheck& result);

// The whole of the regular file at `path` into `bytes`, whose room is reused from file to file.
// Returns why it cannot be read ("it does not exist", "it is a folder", ...), or an empty text.
// The file is opened without waiting (a FIFO without a writer is refused at once) and only a
// regular file no larger than kLargestCheckedFile is read.
std::string read_checked_file(const std::string& path, std::string& bytes);
// The same, answering only whether it could be read.
bool read_whole_file(const std::string& path, std::string& bytes);

// The same as check_conversion for the file at `path`; a file that cannot be read at all is
// unreadable, with the reason, and was not converted (nothing is returned). Running out of
// memory is passed on as std::bad_alloc.
std::optional<RunOutcome> check_file(const std::string& path, CheckWorkspace& space,
                                     FileCheck& result);

}  // namespace lf::check

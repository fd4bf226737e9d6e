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

// For a caller that has converted `block_text`, the text of block `index` of `document` (the
// whole file, read in full), on `record`, which ended with `outcome`: compares as
// check_converted does for the text alone, without reading it again.
void check_converted_block(std::string_view block_text,
                           const std::shared_ptr<const gemmi::cif::Document>& document,
                           std::size_t index, const RunRecord& record, const RunOutcome& outcome,
                           CheckWorkspace& space, FileCheck& result);

// `result` says that the file cannot be read, for `reason`: one unreadable difference.
void declare_unreadable(const std::string& reason, FileCheck& result);

// Why a file of `size` bytes is not read in full: it is larger than kLargestCheckedFile.
std::string too_large(std::size_t size);

}  // namespace lf::check

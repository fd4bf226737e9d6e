#pragma once
// The check of one file: the conversion and a full CIF reading of the same bytes, compared.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/cell_expansion.hpp"
#include "check/difference.hpp"
#include "check/full_reading.hpp"
#include "run/conversion_state.hpp"
#include "run/run_end.hpp"

namespace lf::check {

// Everything a check needs besides the file, kept from file to file (one per thread).
struct CheckWorkspace {
  std::unique_ptr<ConversionState> record;  // made by the first check that converts
  FullReading full;
  std::vector<ExpandedAtom> expansion;
  std::string bytes;
};

// Converts `bytes` (the conversion's output is not kept), reads them in full and compares.
void check_conversion(std::string_view bytes, CheckWorkspace& space, FileCheck& result);

// For a caller that has converted `bytes` already, on `record`, which ended with `outcome`:
// reads them in full and compares (the workspace's own record is not used).
void check_converted(std::string_view bytes, const ConversionState& record,
                     const RunOutcome& outcome, CheckWorkspace& space, FileCheck& result);

// The whole of a regular file into `bytes`, whose room is reused from file to file; false when
// it cannot be read (or is no regular file).
bool read_whole_file(const std::string& path, std::string& bytes);

// The same as check_conversion for the file at `path`; a file that cannot be read at all is
// unreadable to both.
void check_file(const std::string& path, CheckWorkspace& space, FileCheck& result);

}  // namespace lf::check

#pragma once
// Compares what a conversion read and built with the full reading of the same file.
#include <string_view>
#include <vector>

#include "check/cell_expansion.hpp"
#include "check/difference.hpp"
#include "check/full_reading.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"

namespace lf::check {

struct ConverterSide {
  const RunRecord& record;  // as the conversion left it
  const RunOutcome& outcome;
  std::string_view bytes;  // the file, for what its lines show
};

// Fills `result` with one difference per fact the two readings disagree on. `full_cell` holds
// the full reading's cell atoms.
void compare_readings(const ConverterSide& converter, const FullReading& full, FullCell& full_cell,
                      FileCheck& result);

}  // namespace lf::check

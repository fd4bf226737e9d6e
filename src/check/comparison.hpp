#pragma once
// Compares what a conversion read and built with the full reading of the same file.
#include <memory>
#include <string_view>
#include <vector>

#include "check/cell_expansion.hpp"
#include "check/close_atoms.hpp"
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

// The memory a comparison works in, kept from file to file: the full reading's cell atoms, and
// the room for finding the conversion's cell atoms that stand too close.
struct ComparisonRoom {
  FullCell full_cell;
  CloseAtomsRoom close;
};

// Fills `result` with one difference per fact the two readings disagree on.
void compare_readings(const ConverterSide& converter, const FullReading& full, ComparisonRoom& room,
                      FileCheck& result);

}  // namespace lf::check

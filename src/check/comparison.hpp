#pragma once
// Compares what a conversion read and built with the full reading of the same file.
#include <memory>
#include <string_view>
#include <vector>

#include "check/cell_expansion.hpp"
#include "check/difference.hpp"
#include "check/full_reading.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"
#include "core/run/scratch.hpp"

namespace lf::check {

struct ConverterSide {
  const RunRecord& record;  // as the conversion left it
  const RunOutcome& outcome;
  std::string_view bytes;  // the file, for what its lines show
};

// The memory a comparison works in, kept from file to file: the full reading's cell atoms, and
// the room for measuring every pair of the conversion's cell atoms.
struct ComparisonRoom {
  FullCell full_cell;
  std::unique_ptr<Scratch> scratch;  // made by the first comparison that measures
  std::vector<Symbol> unnamed;       // a blank symbol per atom: none is passed over as hydrogen
  std::vector<double> nearest;       // bohr, to the nearest other atom
};

// Fills `result` with one difference per fact the two readings disagree on.
void compare_readings(const ConverterSide& converter, const FullReading& full, ComparisonRoom& room,
                      FileCheck& result);

}  // namespace lf::check

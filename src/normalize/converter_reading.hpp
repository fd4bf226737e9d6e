#pragma once
// The plain form's operations and sites as the converter holds them once it has read the text:
// what the converter's own cell filling is run on.
#include <vector>

#include "core/cell/same_atom.hpp"
#include "core/run/run_record.hpp"
#include "normalize/plain_structure.hpp"

namespace lf::normalize {

struct ConverterReading {
  std::vector<SymmetryOp> operations;
  std::vector<Position> sites;  // snapped to thirds, as the converter stores a row
};

// Each operation as the converter stores it, and each coordinate (written so that it reads back
// exactly) snapped as the converter snaps it.
ConverterReading converter_reading(const PlainStructure& structure);

}  // namespace lf::normalize

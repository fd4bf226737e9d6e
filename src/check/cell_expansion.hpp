#pragma once
// The full reading's cell atoms, built by the conversion's own cell filling (the same
// snapping of coordinates to thirds, the same steps into the cell, the same duplicate rule), so
// that a difference in the result is a difference in what was read.
#include <vector>

#include "check/full_reading.hpp"
#include "core/run/run_record.hpp"

namespace lf::check {

// Fills `cell` (a record of its own, not the conversion's) with the cell atoms of every
// operation applied to every site: `cell.natoms` of them in `cell.frac`. Returns false when
// they would be more than the conversion's capacity (or the operations more than it holds);
// the atoms filled so far stay.
bool expand_cell(const std::vector<FullSite>& sites, const std::vector<FullOperation>& operations,
                 RunRecord& cell);

}  // namespace lf::check

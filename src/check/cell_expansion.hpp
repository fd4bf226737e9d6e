#pragma once
// The full reading's cell atoms, built by the conversion's own cell filling (the same
// snapping of coordinates to thirds, the same steps into the cell, the same duplicate rule), so
// that a difference in the result is a difference in what was read.
#include <cstdint>
#include <vector>

#include "check/full_reading.hpp"
#include "core/cell/cell_filling.hpp"

namespace lf::check {

// The cell atoms of the full reading, in tables as large as the conversion's; their room is
// kept from file to file.
struct FullCell {
  std::vector<Position> frac;
  std::vector<std::int32_t> site;
  std::int32_t natoms = 0;
  // The sites left out because a coordinate is no number, and the first of them (0-based).
  int unplaced = 0;
  std::size_t first_unplaced = 0;
};

// Fills `cell` with the cell atoms of every operation applied to every site that has a number
// for each coordinate: `cell.natoms` of them in `cell.frac`. Returns false when they would be more
// than the conversion holds (or the operations or sites more than it holds); the atoms filled so
// far stay.
bool expand_cell(const std::vector<FullSite>& sites, const std::vector<FullOperation>& operations,
                 FullCell& cell);

}  // namespace lf::check

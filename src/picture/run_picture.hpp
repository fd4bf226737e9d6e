#pragma once
// The picture of one conversion, taken from its run record, and the full reading of its file
// drawn over it where the two differ.
#include <span>
#include <string>

#include "check/difference.hpp"
#include "check/full_reading.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"
#include "picture/cell_picture.hpp"

namespace lf::picture {

// The cell and, when the run completed (only then were its atoms measured), the cell atoms of
// the conversion left on `record`, which ended with `outcome`, each with its site's label.
CellPicture picture_of_run(std::string title, const RunRecord& record, const RunOutcome& outcome);

// Each converted atom's distance to its nearest non-hydrogen atom, as the run measured it;
// empty when the run did not complete.
std::span<const double> nearest_of_run(const RunRecord& record, const RunOutcome& outcome);

// Adds, when `check` differs and the atoms of the full reading `full` do not all stand where
// the conversion's do, those atoms and the marks. A picture without converted atoms is drawn in the
// full reading's cell. `nearest` as nearest_of_run.
void add_full_reading(CellPicture& picture, std::span<const double> nearest,
                      const check::FullReading& full, const check::FileCheck& check);

// Whether there is anything to draw: atoms of either reading in a cell.
bool has_drawing(const CellPicture& picture);

}  // namespace lf::picture

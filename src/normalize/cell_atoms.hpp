#pragma once
// Whether the converter's cell-atom table holds every atom the plain form's operations make
// of its sites.
#include "normalize/plain_structure.hpp"

namespace lf::normalize {

// Refuses a structure whose cell atoms, counted by the converter's own cell filling from the
// operations and sites as the converter reads them back, would not fit: the converter stops as
// soon as another candidate is due while the table is full.
void require_room_for_cell_atoms(const PlainStructure& structure);

}  // namespace lf::normalize

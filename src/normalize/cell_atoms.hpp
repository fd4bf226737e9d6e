#pragma once
// Whether the converter's cell-atom table holds every atom the plain form's operations make
// of its sites.
#include "normalize/plain_structure.hpp"

namespace lf::normalize {

// The converter's cell-atom table holds this many.
inline constexpr std::size_t kMaxCellAtoms = 10000;

// Refuses a structure whose cell atoms, counted with the converter's rule (each operation on
// each site, into the cell, one atom per position of a site within 1e-4), would not fit: the
// converter stops as soon as another candidate is due while the table is full.
void require_room_for_cell_atoms(const PlainStructure& structure);

}  // namespace lf::normalize

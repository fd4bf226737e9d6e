/*
 * Lets a structure pass when its site and operation pairs cannot exceed kMaxAtoms, and otherwise
 * runs the cell filling to see whether the atoms fit, throwing a Refusal when they do not.
 */
#include "normalize/cell_atoms.hpp"

#include <string>
#include <vector>

#include "core/cell/cell_filling.hpp"
#include "core/run/limits.hpp"
#include "normalize/converter_reading.hpp"
#include "normalize/refusal.hpp"

namespace lf::normalize {

void require_room_for_cell_atoms(const PlainStructure& structure) {
  const std::size_t candidates = structure.sites.size() * structure.operations.size();
  if (candidates <= static_cast<std::size_t>(kMaxAtoms)) return;  // one atom per candidate at most
  const ConverterReading reading = converter_reading(structure);
  // Tables of exactly kMaxAtoms entries make the filling run out of room at the converter's own
  // limit; a larger size would let too many atoms pass.
  std::vector<Position> frac(kMaxAtoms);
  std::vector<std::int32_t> site(kMaxAtoms);
  const FilledCell filled = fill_cell_atoms({reading.operations, reading.sites}, {frac, site});
  if (filled.complete) return;
  throw Refusal("more than " + std::to_string(kMaxAtoms) +
                " atoms in the cell, the converter holds " + std::to_string(kMaxAtoms) + " (" +
                std::to_string(filled.sites_filled) + " of " +
                std::to_string(structure.sites.size()) + " sites placed)");
}

}  // namespace lf::normalize

#pragma once
// Where a conversion's atoms and the full reading's atoms part: which are missing, in excess or
// of another element, found by their places in the cell.
#include <span>
#include <vector>

#include "picture/cell_picture.hpp"

namespace lf::picture {

// Two atoms share a place when each fractional coordinate is the same within this, modulo 1.
// Both readings fill the cell by the same rule, so atoms read alike agree to rounding; an atom
// read otherwise stands far further off.
inline constexpr double kSamePlace = 1e-4;

// `nearest` holds each converted atom's distance to its nearest non-hydrogen atom (bohr), as
// the conversion measured it (empty when it did not): an atom nearer another than the close-
// atoms limit of the check is in excess too. Atoms whose coordinates are not all numbers are
// never matched and never marked.
DifferenceMarks mark_differences(const std::vector<PictureAtom>& atoms,
                                 std::span<const double> nearest,
                                 const std::vector<PictureAtom>& reading);

}  // namespace lf::picture

#pragma once
// Sites as their authors meant them on the structure's operations: a site whose images nearly
// coincide stands exactly on its special position, and a site that is an image of an earlier
// one of the same element is that site again.
#include <string>
#include <vector>

#include "normalize/plain_structure.hpp"

namespace lf::normalize {

// Images of one element closer than this are one atom. Published coordinates rounded to four
// digits put a site's images up to about 0.01 angstrom apart (0.00005 of a 30 angstrom cell on
// each of two coordinates); the shortest distance between two atoms in a crystal, H-H, is 0.74
// angstrom, and disorder alternatives stand 0.3 angstrom apart or more.
inline constexpr double kSameAtomAngstrom = 0.05;

// Moves each site whose images lie within kSameAtomAngstrom of it onto the mean of those images
// (its special position), repeated until it stays; then drops each site of the same element as an
// earlier site within kSameAtomAngstrom of one of that site's images, adding its occupancy to
// the earlier site's (at most 1), with a warning naming both.
void settle_sites(PlainStructure& structure, std::vector<std::string>& warnings);

}  // namespace lf::normalize

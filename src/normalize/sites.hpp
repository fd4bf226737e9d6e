#pragma once
// The atom sites of a structure as the full reader has them, with labels and type symbols the
// converter reads the same elements from.
#include <vector>

#include "normalize/plain_structure.hpp"

namespace gemmi::cif {
struct Block;
}

namespace lf::normalize {

// Refuses a block without sites, a site without an element or a coordinate the full reader
// reads, and more sites than the converter holds.
std::vector<PlainSite> read_sites(const gemmi::cif::Block& block);

}  // namespace lf::normalize

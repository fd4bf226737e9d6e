#pragma once
// The atom sites of a structure as the full reader has them, with labels and type symbols the
// converter reads the same elements from.
#include <string>
#include <vector>

#include "normalize/plain_structure.hpp"

namespace gemmi::cif {
struct Block;
}

namespace lf::normalize {

// The sites that are atoms of the structure. Dropped, each with a warning: a dummy site (calc
// flag "dum"), a site of occupancy 0 and a site with a coordinate that is no number (a fraction
// such as 1/4 is one). A site without a type symbol (or with "?") takes the element its label's
// prefix names, with a warning; deuterium is written as H, the element the converter knows.
// Refuses a block without sites (or with none left), a type symbol or label that names no
// element, and more sites than the converter holds.
std::vector<PlainSite> read_sites(const gemmi::cif::Block& block,
                                  std::vector<std::string>& warnings);

}  // namespace lf::normalize

#pragma once
// The operations of a structure: the file's own list, else those of its Hall symbol, else of
// its Hermann-Mauguin symbol (gemmi's space-group table), else the identity.
#include <string>
#include <vector>

#include "normalize/plain_structure.hpp"

namespace gemmi::cif {
struct Block;
}

namespace lf::normalize {

// Refuses an operation the converter cannot hold or parse exactly, and more operations than
// it holds. `warnings` receives a line when the operations do not come from the file's list.
std::vector<PlainOperation> read_operations(const gemmi::cif::Block& block, double alpha,
                                            double gamma, std::vector<std::string>& warnings);

// The operation in the notation the converter's parser reads exactly: "-x+1/2,y,x-y+2/3".
std::string operation_text(const PlainOperation& operation);

// The Hermann-Mauguin symbol the file gives (new or old tag), or empty.
std::string space_group_name(const gemmi::cif::Block& block);

}  // namespace lf::normalize

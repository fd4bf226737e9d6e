#pragma once
// A structure as the plain form writes it: everything already in the values the converter
// can hold.
#include <array>
#include <string>
#include <vector>

namespace lf::normalize {

// An operation the converter's parser reads exactly: coefficients -1, 0 or 1 and a
// translation in twelfths that one fraction of halves, thirds, quarters or sixths names.
struct PlainOperation {
  std::array<std::array<int, 3>, 3> rotation{};  // rotation[row][letter]
  std::array<int, 3> twelfths{};                 // 0 to 11
};

struct PlainSite {
  std::string label;        // as the file gives it
  std::string element;      // the element the full reader derives ("O", "Fe")
  std::string type_symbol;  // a single item naming the same element
  std::array<double, 3> xyz{};
  double occupancy = 1.0;
};

struct PlainStructure {
  std::string block_name;
  std::string space_group_name;  // the Hermann-Mauguin symbol as the file gives it, or empty
  std::array<double, 6> cell{};  // a, b, c in angstrom, alpha, beta, gamma in degrees
  std::vector<PlainOperation> operations;
  std::vector<PlainSite> sites;
};

}  // namespace lf::normalize

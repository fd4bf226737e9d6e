/*
 * Counts the atoms a structure would put into the cell and throws a Refusal when they exceed the
 * converter's table. Each operation is applied to each site, the result is moved into the cell,
 * and positions already produced by the same site are skipped. The count runs only if sites times
 * operations could exceed the limit at all.
 */
#include "normalize/cell_atoms.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "normalize/refusal.hpp"

namespace lf::normalize {
namespace {

using Position = std::array<double, 3>;

constexpr double kSamePosition = 1.0e-8;  // squared fractional distance, as the converter

// Row r of the rotation times p, plus the translation, less its floor. With -x+1/2 and x = 0.75, v
// is -0.25, its floor -1 and the result 0.75. A tiny negative v can round to exactly 1.0, which
// same_position still matches with 0.
Position applied(const PlainOperation& op, const Position& p) {
  Position out{};
  for (std::size_t r = 0; r < 3; ++r) {
    double v = op.twelfths[r] / 12.0;
    for (std::size_t c = 0; c < 3; ++c) v += op.rotation[r][c] * p[c];
    out[r] = v - std::floor(v);
  }
  return out;
}

// Compares across cell faces by taking off the nearest whole number: 0.99999 and 0.00001 differ by
// 0.99998, which becomes -0.00002, so they are one position.
bool same_position(const Position& a, const Position& b) {
  double q = 0.0;
  for (std::size_t r = 0; r < 3; ++r) {
    const double d = a[r] - b[r];
    const double e = d - std::round(d);
    q += e * e;
  }
  return q <= kSamePosition;
}

}  // namespace

void require_room_for_cell_atoms(const PlainStructure& structure) {
  // 2000 sites with 4 operations give 8000 candidates and need no count; 300 sites with 48 give
  // 14400 and do.
  const std::size_t candidates = structure.sites.size() * structure.operations.size();
  if (candidates <= kMaxCellAtoms) return;  // at most one atom per candidate
  std::size_t atoms = 0;
  std::size_t seen = 0;
  std::vector<Position> of_site;
  for (const PlainSite& site : structure.sites) {
    of_site.clear();
    for (const PlainOperation& op : structure.operations) {
      // Tested before the duplicate check, so a full table refuses even a candidate that would add
      // nothing. Exactly kMaxCellAtoms atoms pass if no candidate follows.
      if (atoms == kMaxCellAtoms)
        throw Refusal("more than " + std::to_string(kMaxCellAtoms) +
                      " atoms in the cell, the converter holds " + std::to_string(kMaxCellAtoms) +
                      " (" + std::to_string(seen) + " of " +
                      std::to_string(structure.sites.size()) + " sites placed)");
      const Position p = applied(op, site.xyz);
      bool duplicate = false;
      // Only atoms of the same site are compared; two sites at one position count twice.
      for (const Position& other : of_site) duplicate = duplicate || same_position(p, other);
      if (duplicate) continue;
      of_site.push_back(p);
      ++atoms;
    }
    ++seen;
  }
}

}  // namespace lf::normalize

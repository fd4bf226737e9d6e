/*
 * Turns the full reading's operations and sites into the forms the conversion's cell filling
 * takes, then lets fill_cell_atoms build the atoms in the caller's tables. Sites without finite
 * coordinates are counted and left out on the way.
 */
#include "check/cell_expansion.hpp"

#include <algorithm>
#include <cmath>

#include "core/run/limits.hpp"
#include "core/sites/site_rules.hpp"

namespace lf::check {
namespace {

constexpr double kDenominator = 24.0;  // the full reader holds operations in 24ths

// A rotation entry of 24 becomes 1.0 and a translation of 12 becomes 0.5, in the fourth column.
SymmetryOp operation_of(const FullOperation& full) {
  SymmetryOp op{};
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) op.m[r][c] = full.rotation[r][c] / kDenominator;
    op.m[r][3] = full.translation[r] / kDenominator;
  }
  return op;
}

bool placeable(const FullSite& site) {
  for (double v : site.xyz)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

bool expand_cell(const std::vector<FullSite>& sites, const std::vector<FullOperation>& operations,
                 FullCell& cell) {
  cell.natoms = 0;
  if (operations.size() > static_cast<std::size_t>(kMaxOps)) return false;
  std::vector<SymmetryOp> ops;
  ops.reserve(operations.size());
  for (const FullOperation& operation : operations) ops.push_back(operation_of(operation));
  // More sites than the table holds give more atoms than the cell holds.
  const bool all_sites = sites.size() <= static_cast<std::size_t>(kMaxSites);
  std::vector<Position> coordinates;
  coordinates.reserve(std::min(sites.size(), static_cast<std::size_t>(kMaxSites)));
  cell.unplaced = 0;
  for (std::size_t s = 0; s < sites.size(); ++s) {
    // Only placed sites use up the table, and sites after the break are not counted as unplaced.
    if (coordinates.size() == static_cast<std::size_t>(kMaxSites)) break;
    const FullSite& site = sites[s];
    if (!placeable(site)) {
      // The old count is tested, so first_unplaced is set once and means something only while
      // unplaced is above 0.
      if (cell.unplaced++ == 0) cell.first_unplaced = s;
      continue;
    }
    Position xyz;
    for (std::size_t r = 0; r < 3; ++r) xyz[r] = snapped_to_thirds(site.xyz[r]);
    coordinates.push_back(xyz);
  }
  // The tables get their full size before views of them are handed over; only the first natoms
  // entries belong to this cell.
  cell.frac.resize(kMaxAtoms);
  cell.site.resize(kMaxAtoms);
  const FilledCell filled = fill_cell_atoms({ops, coordinates}, {cell.frac, cell.site});
  cell.natoms = filled.atoms;
  return filled.complete && all_sites;
}

}  // namespace lf::check

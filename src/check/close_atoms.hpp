#pragma once
// The atoms of a cell that stand closer than a limit to another atom, found among the images
// near each atom only. The distances are those of the neighbour search told that no atom is
// hydrogen (the same sums, over the translations -2..2 along each cell vector, an atom's own
// images left out), so that what is found is what that search finds, bit for bit, without
// measuring every atom's nearest neighbour: the limit is far below the distances between atoms.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/basics/fixed_text.hpp"
#include "core/neighbours/neighbour_search.hpp"
#include "core/run/scratch.hpp"

namespace lf::check {

// What is found, for a limit.
struct CloseAtoms {
  int count = 0;          // the atoms whose nearest other atom is closer than the limit
  int first = -1;         // the first of them; -1 when none
  double distance = 0.0;  // bohr: from the first to its nearest other atom
  int partner = -1;       // the atom nearest to the first (see close_atoms)
};

// The memory the finding works in, kept from cell to cell.
struct CloseAtomsRoom {
  std::vector<std::uint32_t> bucket_start;  // the grid's: where each cube's entries begin
  std::vector<std::uint32_t> entries;       // atom * 125 + translation, cube by cube
  std::vector<std::uint32_t> next;          // the next free entry of each cube, while filing
  std::vector<std::pair<std::uint32_t, std::uint32_t>> images;  // cube and entry, while filing
  std::vector<std::array<double, 3>> hydrogen;                  // the hydrogen atoms' places
  std::unique_ptr<Scratch> scratch;   // the measuring's, made by the first that measures
  std::vector<FixedText<2>> unnamed;  // a blank symbol per atom: none is passed over
  std::vector<double> nearest;        // bohr, to the nearest other atom
};

// The close atoms of the cell `atoms`, whose nearest distances to atoms that are not hydrogen
// the neighbour search gave as `nearest_non_hydrogen` (none where they were not measured), for
// a limit far below kNoNeighbour; the symbols only tell hydrogen. The partner is the atom whose
// image is met first at the least distance from the first close atom, over every translation -2..2
// in turn (the first along the first vector outermost) and every atom in turn, the first's own
// images away from it counted too. The door: the images near each atom filed on a grid, only the
// hydrogen atoms' where nearest distances are given and none is below the limit; or in a plain
// build (core/basics/plain_build.hpp), and for a cell no grid is laid over (coordinates that are
// not finite, or too large), the measuring below.
CloseAtoms close_atoms(const CellAtoms& atoms,
                       std::optional<std::span<const double>> nearest_non_hydrogen, double limit,
                       CloseAtomsRoom& room);

// The same by measuring every atom's nearest other atom with the neighbour search, told that no
// atom is hydrogen, and trying every translation and atom for the partner: the reference.
CloseAtoms close_atoms_by_measuring(const CellAtoms& atoms, double limit, CloseAtomsRoom& room);

}  // namespace lf::check

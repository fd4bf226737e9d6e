#pragma once
// The full reading's cell atoms, built with the conversion's own rules (coordinates near a
// third snapped to it, translation first, four tests into the cell, one atom per position of a
// site within 1e-4), so that a difference in the result is a difference in what was read.
#include <array>
#include <cstddef>
#include <vector>

#include "check/full_reading.hpp"

namespace lf::check {

struct ExpandedAtom {
  std::array<double, 3> frac;
  int site;  // 1-based
};

// Fills `atoms` from every operation applied to every site; stops after `limit` atoms and
// returns false when there would be more.
bool expand_cell(const std::vector<FullSite>& sites, const std::vector<FullOperation>& operations,
                 std::size_t limit, std::vector<ExpandedAtom>& atoms);

// The nearest integer, halves away from zero; a value that is not a number stays so.
double nearest_integer(double d);

// A coordinate within 1.2e-4 (single precision), in units of three times itself, of a third.
double snapped_to_thirds(double v);

}  // namespace lf::check

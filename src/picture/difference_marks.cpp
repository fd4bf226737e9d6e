#include "picture/difference_marks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "check/difference.hpp"
#include "core/basics/table_index.hpp"

namespace lf::picture {
namespace {

// Places are filed in boxes of 1/kBoxes of the cell edge, much wider than kSamePlace, so two
// atoms in one place are in the same box or in neighbouring ones.
constexpr int kBoxes = 1024;

bool placeable(const PictureAtom& atom) {
  return std::isfinite(atom.frac[0]) && std::isfinite(atom.frac[1]) && std::isfinite(atom.frac[2]);
}

// The box of a coordinate, the cell taken modulo 1.
int box_of(double v) {
  const double w = v - std::floor(v);
  if (!(w >= 0.0 && w < 1.0)) return 0;  // rounding may give 1.0: the same place as 0.0
  return std::min(kBoxes - 1, static_cast<int>(w * kBoxes));
}

std::uint64_t box_key(int x, int y, int z) {
  auto wrapped = [](int b) { return static_cast<std::uint64_t>((b % kBoxes + kBoxes) % kBoxes); };
  return (wrapped(x) * kBoxes + wrapped(y)) * kBoxes + wrapped(z);
}

bool same_place(const PictureAtom& a, const PictureAtom& b) {
  for (int r = 0; r < 3; ++r) {
    const double d = a.frac[at(r)] - b.frac[at(r)];
    if (!(std::fabs(d - std::round(d)) <= kSamePlace)) return false;
  }
  return true;
}

// The atoms of one list filed by their boxes, for finding those in a given place.
class PlaceIndex {
 public:
  explicit PlaceIndex(const std::vector<PictureAtom>& atoms) : atoms_(atoms) {
    for (int i = 0; i < static_cast<int>(atoms.size()); ++i) {
      const PictureAtom& atom = atoms[at(i)];
      if (!placeable(atom)) continue;
      filed_.emplace_back(box_key(box_of(atom.frac[0]), box_of(atom.frac[1]), box_of(atom.frac[2])),
                          i);
    }
    std::sort(filed_.begin(), filed_.end());
  }

  // Calls `found(i)` for each atom in the place of `atom`.
  template <typename Found>
  void each_in_place(const PictureAtom& atom, Found found) const {
    if (!placeable(atom)) return;
    const int x = box_of(atom.frac[0]), y = box_of(atom.frac[1]), z = box_of(atom.frac[2]);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const std::uint64_t key = box_key(x + dx, y + dy, z + dz);
          auto entry = std::lower_bound(filed_.begin(), filed_.end(), std::make_pair(key, -1));
          for (; entry != filed_.end() && entry->first == key; ++entry)
            if (same_place(atom, atoms_[at(entry->second)])) found(entry->second);
        }
  }

 private:
  const std::vector<PictureAtom>& atoms_;
  std::vector<std::pair<std::uint64_t, int>> filed_;
};

bool too_close(std::span<const double> nearest, int i) {
  return at(i) < nearest.size() && nearest[at(i)] < check::kCloseAtomsBohr;
}

}  // namespace

DifferenceMarks mark_differences(const std::vector<PictureAtom>& atoms,
                                 std::span<const double> nearest,
                                 const std::vector<PictureAtom>& reading) {
  DifferenceMarks marks;
  const PlaceIndex converted(atoms);
  const PlaceIndex full(reading);
  for (int i = 0; i < static_cast<int>(atoms.size()); ++i) {
    const PictureAtom& atom = atoms[at(i)];
    if (!placeable(atom)) continue;
    bool any = false, same_element = false;
    full.each_in_place(atom, [&](int j) {
      any = true;
      same_element = same_element || reading[at(j)].element == atom.element;
    });
    if (!any || too_close(nearest, i)) marks.excess.push_back(i);
    if (any && !same_element) marks.other_element.push_back(i);
  }
  for (int j = 0; j < static_cast<int>(reading.size()); ++j) {
    bool any = false;
    converted.each_in_place(reading[at(j)], [&](int) { any = true; });
    if (!any && placeable(reading[at(j)])) marks.missing.push_back(j);
  }
  return marks;
}

}  // namespace lf::picture

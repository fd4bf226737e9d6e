#include "check/close_atoms.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/basics/plain_build.hpp"
#include "core/basics/table_index.hpp"
#include "core/neighbours/image_distance.hpp"
#include "core/neighbours/neighbour_search.hpp"

namespace lf::check {
namespace {

constexpr int kTranslations = 125;  // -2..2 along each of the three vectors
constexpr int kNoTranslation = 62;  // (0, 0, 0)
// Coordinates beyond this (bohr) are no cell a grid is laid over.
constexpr double kLargestCoordinate = 1e12;

using Point = std::array<double, 3>;

// The translations in the order the atom-by-atom search meets them: the first along the first
// vector outermost.
struct Translations {
  TranslationProducts products[kTranslations];
  Point shift[kTranslations];  // the sum of each translation's products
};

void set_translations(const double (&v)[3][3], Translations& t) {
  int index = 0;
  for (int t1 = -2; t1 <= 2; ++t1)
    for (int t2 = -2; t2 <= 2; ++t2)
      for (int t3 = -2; t3 <= 2; ++t3, ++index) {
        TranslationProducts& p = t.products[index];
        p = translation_products(v, t1, t2, t3);
        for (std::size_t r = 0; r < 3; ++r)
          t.shift[index][r] = (p.product[r][0] + p.product[r][1]) + p.product[r][2];
      }
}

bool finite_within(double x, double bound) {
  return std::isfinite(x) && std::fabs(x) <= bound;
}

// A grid of cubes over the atoms and the room around them that is nearer than `reach`: every
// image nearer than `reach` to an atom lies in the atom's cube or one next to it.
class Grid {
 public:
  // False when the coordinates are not finite or too large.
  bool lay_over(std::span<const Point> cart, const Translations& t, double limit, int atoms) {
    lo_ = hi_ = cart[0];
    for (const Point& p : cart)
      for (std::size_t r = 0; r < 3; ++r) {
        if (!finite_within(p[r], kLargestCoordinate)) return false;
        lo_[r] = std::min(lo_[r], p[r]);
        hi_[r] = std::max(hi_[r], p[r]);
      }
    double scale = 0.0;
    for (const Point& s : t.shift)
      for (std::size_t r = 0; r < 3; ++r) {
        if (!finite_within(s[r], kLargestCoordinate)) return false;
        scale = std::max(scale, std::fabs(s[r]));
      }
    for (std::size_t r = 0; r < 3; ++r)
      scale = std::max({scale, std::fabs(lo_[r]), std::fabs(hi_[r])});
    // Far more than the rounding of the sums could move a distance or a place.
    reach_ = limit + 1e-9 * (limit + scale);
    const double reach = reach_;
    for (std::size_t r = 0; r < 3; ++r) {
      lo_[r] -= reach;
      hi_[r] += reach;
    }
    // Cubes no smaller than the reach, few enough to lay out quickly, many enough for few
    // points to share one.
    const double most = 8.0 * atoms + 64.0;
    size_ = reach;
    for (;;) {
      double total = 1.0;
      for (std::size_t r = 0; r < 3; ++r) {
        cells_[r] = std::floor((hi_[r] - lo_[r]) / size_) + 1.0;
        total *= cells_[r];
      }
      if (total <= most) break;
      size_ *= 2.0;
    }
    return true;
  }

  // How near an image must be to an atom to be looked at.
  double reach() const { return reach_; }

  std::size_t cubes() const { return static_cast<std::size_t>(cells_[0] * cells_[1] * cells_[2]); }

  // Whether any of the points `from`..`to` (a box) may lie in the grid.
  bool meets(const Point& from, const Point& to) const {
    for (std::size_t r = 0; r < 3; ++r)
      if (to[r] < lo_[r] || from[r] > hi_[r]) return false;
    return true;
  }

  bool holds(const Point& p) const { return meets(p, p); }

  // The cube of a point the grid holds, along each side.
  std::array<int, 3> cube_of(const Point& p) const {
    std::array<int, 3> cube{};
    for (std::size_t r = 0; r < 3; ++r) {
      // Not below 0 for a point the grid holds; a cast of a value not below 0 rounds down.
      const double along = std::max(0.0, (p[r] - lo_[r]) / size_);
      cube[r] = along < cells_[r] - 1.0 ? static_cast<int>(along) : static_cast<int>(cells_[r]) - 1;
    }
    return cube;
  }

  std::size_t index(const std::array<int, 3>& cube) const {
    const auto n1 = static_cast<std::size_t>(cells_[1]);
    const auto n2 = static_cast<std::size_t>(cells_[2]);
    return (static_cast<std::size_t>(cube[0]) * n1 + static_cast<std::size_t>(cube[1])) * n2 +
           static_cast<std::size_t>(cube[2]);
  }

  // Calls `visit(index)` for the cube of `p` and each next to it that holds points nearer than
  // the reach to it: those across the faces the point is that near to.
  template <typename Visit>
  void around(const Point& p, Visit visit) const {
    const std::array<int, 3> c = cube_of(p);
    int from[3], to[3];
    for (std::size_t r = 0; r < 3; ++r) {
      const double low_face = lo_[r] + c[r] * size_;
      from[r] = c[r] > 0 && p[r] - low_face < reach_ ? c[r] - 1 : c[r];
      to[r] = c[r] + 1 < static_cast<int>(cells_[r]) && low_face + size_ - p[r] < reach_ ? c[r] + 1
                                                                                         : c[r];
    }
    for (int i = from[0]; i <= to[0]; ++i)
      for (int j = from[1]; j <= to[1]; ++j)
        for (int k = from[2]; k <= to[2]; ++k) visit(index({i, j, k}));
  }

 private:
  Point lo_{};
  Point hi_{};
  double size_ = 1.0;
  double reach_ = 0.0;
  double cells_[3] = {1.0, 1.0, 1.0};
};

Point image_of(const Point& p, const Point& shift) {
  return {p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]};
}

// The rows of the inverse of the cell's matrix: an atom's fractional coordinates are their
// products with its Cartesian ones. False for a cell without volume.
bool set_inverse(const double (&v)[3][3], Point (&inverse)[3]) {
  const auto column = [&v](std::size_t k) { return Point{v[0][k], v[1][k], v[2][k]}; };
  const auto cross = [](const Point& a, const Point& b) {
    return Point{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const Point a = column(0), b = column(1), c = column(2);
  const Point rows[3] = {cross(b, c), cross(c, a), cross(a, b)};
  const double volume = a[0] * rows[0][0] + a[1] * rows[0][1] + a[2] * rows[0][2];
  if (!std::isfinite(volume) || volume == 0.0) return false;
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t q = 0; q < 3; ++q) inverse[r][q] = rows[r][q] / volume;
  return true;
}

double dot(const Point& a, const Point& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Files by its cube every image that can be nearer than `reach` to an atom (a counting sort):
// `entries` then hold, cube by cube, atom * 125 + translation. An image that near differs from
// the atom by at most `reach` times the length of each row of the inverse in that fractional
// coordinate, so only the images of atoms near a face of the cell, across that face, are filed
// besides the atoms themselves. False for a cell without volume.
bool file_images(const double (&vectors)[3][3], std::span<const Point> cart, const Translations& t,
                 const Grid& grid, double reach, CloseAtomsRoom& room) {
  Point inverse[3];
  if (!set_inverse(vectors, inverse)) return false;
  Point lo{}, hi{}, slack{};
  for (std::size_t r = 0; r < 3; ++r) {
    lo[r] = hi[r] = dot(inverse[r], cart[0]);
    for (const Point& p : cart) {
      const double f = dot(inverse[r], p);
      // A cell so thin that the fractional coordinates overflow is measured instead.
      if (!std::isfinite(f)) return false;
      lo[r] = std::min(lo[r], f);
      hi[r] = std::max(hi[r], f);
    }
    slack[r] = reach * std::sqrt(dot(inverse[r], inverse[r])) * (1.0 + 1e-9) +
               1e-9 * (1.0 + std::fabs(lo[r]) + std::fabs(hi[r]));
    if (!std::isfinite(slack[r])) return false;
  }
  std::vector<std::uint32_t>& start = room.bucket_start;
  start.assign(grid.cubes() + 1, 0);
  room.images.clear();
  for (std::size_t m = 0; m < cart.size(); ++m) {
    // The translations along each vector that may bring the atom near another.
    int from[3], to[3];
    for (std::size_t r = 0; r < 3; ++r) {
      const double f = dot(inverse[r], cart[m]);
      from[r] = -2;
      while (from[r] < 2 && f + from[r] < lo[r] - slack[r]) ++from[r];
      to[r] = 2;
      while (to[r] > -2 && f + to[r] > hi[r] + slack[r]) --to[r];
    }
    for (int t1 = from[0]; t1 <= to[0]; ++t1)
      for (int t2 = from[1]; t2 <= to[1]; ++t2)
        for (int t3 = from[2]; t3 <= to[2]; ++t3) {
          const int k = (t1 + 2) * 25 + (t2 + 2) * 5 + (t3 + 2);
          const Point q = image_of(cart[m], t.shift[k]);
          if (!grid.holds(q)) continue;
          const auto cube = static_cast<std::uint32_t>(grid.index(grid.cube_of(q)));
          room.images.push_back({cube, static_cast<std::uint32_t>(m * kTranslations + k)});
          ++start[cube + 1];
        }
  }
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  room.entries.resize(start.back());
  room.next.assign(start.begin(), start.end() - 1);
  for (const auto& [cube, entry] : room.images) room.entries[room.next[cube]++] = entry;
  return true;
}

// The least distance from atom `i` to an image of another atom, over the images filed near it;
// kNoNeighbour when none is nearer.
double nearest_filed(std::span<const Point> cart, std::size_t i, const Translations& t,
                     const Grid& grid, const CloseAtomsRoom& room) {
  double best = kNoNeighbour;
  grid.around(cart[i], [&](std::size_t cube) {
    for (std::uint32_t e = room.bucket_start[cube]; e < room.bucket_start[cube + 1]; ++e) {
      const std::uint32_t entry = room.entries[e];
      const std::size_t m = entry / kTranslations;
      if (m == i) continue;
      const double d = image_distance(cart[i], cart[m], t.products[entry % kTranslations]);
      if (d < best) best = d;
    }
  });
  return best;
}

// The partner of atom `i` among the images filed near it: the least distance, first in the
// order of translations and then atoms.
int partner_filed(std::span<const Point> cart, std::size_t i, const Translations& t,
                  const Grid& grid, const CloseAtomsRoom& room) {
  int best = -1;
  double best_distance = 0.0;
  std::size_t best_order = 0;
  grid.around(cart[i], [&](std::size_t cube) {
    for (std::uint32_t e = room.bucket_start[cube]; e < room.bucket_start[cube + 1]; ++e) {
      const std::uint32_t entry = room.entries[e];
      const std::size_t m = entry / kTranslations;
      const int k = static_cast<int>(entry % kTranslations);
      if (m == i && k == kNoTranslation) continue;
      const double d = image_distance(cart[i], cart[m], t.products[k]);
      const std::size_t order = static_cast<std::size_t>(k) * cart.size() + m;
      if (best < 0 || d < best_distance || (d == best_distance && order < best_order)) {
        best = static_cast<int>(m);
        best_distance = d;
        best_order = order;
      }
    }
  });
  return best;
}

// Whether two hydrogen atoms stand closer than `limit`; nothing when the grid cannot be laid.
std::optional<bool> hydrogen_pair_closer(const double (&vectors)[3][3], std::span<const Point> cart,
                                         std::span<const FixedText<2>> symbols, double limit,
                                         const Translations& t, CloseAtomsRoom& room) {
  room.hydrogen.clear();
  for (std::size_t i = 0; i < cart.size(); ++i)
    if (is_hydrogen(symbols[i])) room.hydrogen.push_back(cart[i]);
  if (room.hydrogen.empty()) return false;
  Grid grid;
  if (!grid.lay_over(room.hydrogen, t, limit, static_cast<int>(room.hydrogen.size())) ||
      !file_images(vectors, room.hydrogen, t, grid, grid.reach(), room))
    return std::nullopt;
  for (std::size_t h = 0; h < room.hydrogen.size(); ++h)
    if (nearest_filed(room.hydrogen, h, t, grid, room) < limit) return true;
  return false;
}

bool find_close_atoms_quickly(const double (&vectors)[3][3], const CellAtoms& atoms,
                              std::optional<std::span<const double>> nearest_non_hydrogen,
                              double limit, CloseAtomsRoom& room, CloseAtoms& found) {
  found = CloseAtoms();
  const std::span<const Point> cart = atoms.cart;
  if (cart.empty()) return true;
  Translations t;
  set_translations(vectors, t);
  // An atom closer than the limit to another that is not hydrogen has its nearest distance below
  // it; and to a hydrogen atom, that atom has. What is left is two hydrogen atoms.
  if (nearest_non_hydrogen &&
      std::none_of(nearest_non_hydrogen->begin(), nearest_non_hydrogen->end(),
                   [limit](double d) { return d < limit; })) {
    const std::optional<bool> pair =
        hydrogen_pair_closer(vectors, cart, atoms.symbols, limit, t, room);
    if (!pair) return false;
    if (!*pair) return true;
  }
  Grid grid;
  if (!grid.lay_over(cart, t, limit, static_cast<int>(cart.size()))) return false;
  if (!file_images(vectors, cart, t, grid, grid.reach(), room)) return false;
  for (std::size_t i = 0; i < cart.size(); ++i) {
    const double nearest = nearest_filed(cart, i, t, grid, room);
    if (!(nearest < limit)) continue;
    if (found.count++ == 0) {
      found.first = static_cast<int>(i);
      found.distance = nearest;
    }
  }
  if (found.count > 0)
    found.partner = partner_filed(cart, static_cast<std::size_t>(found.first), t, grid, room);
  return true;
}

}  // namespace

CloseAtoms close_atoms_by_measuring(const CellAtoms& atoms, double limit, CloseAtomsRoom& room) {
  CloseAtoms found;
  const double(&vectors)[3][3] = atoms.vectors;
  const std::span<const Point> cart = atoms.cart;
  const std::size_t count = cart.size();
  room.unnamed.assign(count, FixedText<2>());
  room.nearest.assign(count, kNoNeighbour);
  if (!room.scratch) room.scratch = std::make_unique<Scratch>();
  nearest_non_hydrogen({vectors, cart, room.unnamed}, room.nearest, *room.scratch);
  for (std::size_t i = 0; i < count; ++i) {
    if (!(room.nearest[i] < limit)) continue;
    if (found.count++ == 0) {
      found.first = static_cast<int>(i);
      found.distance = room.nearest[i];
    }
  }
  if (found.count == 0) return found;
  const Point& a = cart[at(found.first)];
  double best_distance = 0.0;
  for (int u = -2; u <= 2; ++u)
    for (int v = -2; v <= 2; ++v)
      for (int w = -2; w <= 2; ++w) {
        const TranslationProducts t = translation_products(vectors, u, v, w);
        for (std::size_t j = 0; j < count; ++j) {
          if (static_cast<int>(j) == found.first && u == 0 && v == 0 && w == 0) continue;
          const double d = image_distance(a, cart[j], t);
          if (found.partner < 0 || d < best_distance) {
            found.partner = static_cast<int>(j);
            best_distance = d;
          }
        }
      }
  return found;
}

CloseAtoms close_atoms(const CellAtoms& atoms,
                       std::optional<std::span<const double>> nearest_non_hydrogen, double limit,
                       CloseAtomsRoom& room) {
  CloseAtoms found;
  if (!kPlainBuild &&
      find_close_atoms_quickly(atoms.vectors, atoms, nearest_non_hydrogen, limit, room, found))
    return found;
  return close_atoms_by_measuring(atoms, limit, room);
}

}  // namespace lf::check

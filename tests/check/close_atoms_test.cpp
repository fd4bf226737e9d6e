// The close atoms found on a grid of the near images are those the neighbour search finds when
// every atom's nearest other atom is measured: the same count, the same first atom, its distance
// bit for bit and the same partner, over many generated cells.
#include "check/close_atoms.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/neighbours/neighbour_search.hpp"

namespace {

using Point = std::array<double, 3>;

struct Cell {
  double vectors[3][3] = {};  // [component][vector], bohr
  std::vector<Point> cart;
  std::vector<lf::FixedText<2>> symbols;
};

class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  double uniform() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }
  double between(double a, double b) { return a + (b - a) * uniform(); }
  int below(int n) { return static_cast<int>(uniform() * n); }

 private:
  std::uint64_t state_;
};

Point cartesian(const double (&v)[3][3], const Point& f) {
  Point p{};
  for (std::size_t r = 0; r < 3; ++r) p[r] = v[r][0] * f[0] + v[r][1] * f[1] + v[r][2] * f[2];
  return p;
}

// A cell of `atoms` atoms, skewed or not, with edges of `shortest` to three times that, some
// of them hydrogen, some placed on a face or a corner, and some next to another atom (or to an
// image of it across a face) by less or a little more than a bohr.
Cell generated_cell(Draws& draw, int atoms, double shortest) {
  Cell cell;
  const double a = draw.between(shortest, 3 * shortest), b = draw.between(shortest, 3 * shortest),
               c = draw.between(shortest, 3 * shortest);
  const double skew = draw.below(2) == 0 ? 0.0 : 0.4;
  const double v[3][3] = {{a, draw.between(-skew, skew) * b, draw.between(-skew, skew) * c},
                          {0.0, b, draw.between(-skew, skew) * c},
                          {0.0, 0.0, c}};
  std::memcpy(cell.vectors, v, sizeof v);
  const double hydrogen_share = draw.below(3) * 0.3;
  for (int n = 0; n < atoms; ++n) {
    Point f = {draw.uniform(), draw.uniform(), draw.uniform()};
    if (draw.below(8) == 0) f[static_cast<std::size_t>(draw.below(3))] = draw.below(2);
    Point p = cartesian(cell.vectors, f);
    if (n > 0 && draw.below(atoms) == 0) {
      // Beside an earlier atom, or its image one cell along the first vector.
      p = cell.cart[static_cast<std::size_t>(draw.below(n))];
      if (draw.below(2) == 0)
        for (std::size_t r = 0; r < 3; ++r) p[r] += cell.vectors[r][0];
      const double apart = draw.between(0.0, 1.3);
      p[static_cast<std::size_t>(draw.below(3))] += draw.below(2) == 0 ? apart : -apart;
    }
    cell.cart.push_back(p);
    cell.symbols.push_back(lf::FixedText<2>(draw.uniform() < hydrogen_share ? "H" : "C"));
  }
  return cell;
}

void expect_same(const lf::check::CloseAtoms& found, const lf::check::CloseAtoms& measured,
                 std::size_t count) {
  ASSERT_EQ(found.count, measured.count) << count << " atoms";
  EXPECT_EQ(found.first, measured.first);
  EXPECT_EQ(std::memcmp(&found.distance, &measured.distance, sizeof(double)), 0)
      << found.distance << " against " << measured.distance;
  EXPECT_EQ(found.partner, measured.partner);
}

// With the nearest distances to atoms that are not hydrogen, and without them.
void expect_as_measured(const Cell& cell) {
  const std::size_t count = cell.cart.size();
  const lf::CellAtoms atoms{cell.vectors, cell.cart, cell.symbols};
  std::vector<double> nearest(count, lf::kNoNeighbour);
  lf::Scratch scratch;
  lf::nearest_non_hydrogen(atoms, nearest, scratch);
  lf::check::CloseAtomsRoom room, reference_room;
  const lf::check::CloseAtoms measured =
      lf::check::close_atoms_by_measuring(atoms, 1.0, reference_room);
  expect_same(lf::check::close_atoms(atoms, std::span<const double>(nearest), 1.0, room), measured,
              count);
  expect_same(lf::check::close_atoms(atoms, std::nullopt, 1.0, room), measured, count);
}

TEST(CloseAtoms, FoundAsTheSearchMeasuresThem) {
  Draws draw(35);
  int with_close = 0;
  for (int i = 0; i < 400; ++i) {
    // Few atoms in cells of ordinary size, many in large ones, and cells whose edges are
    // shorter than the limit, where an atom's own images stand closest.
    const int kind = draw.below(3);
    const int atoms = kind == 0 ? 1 + draw.below(12) : kind == 1 ? 50 + draw.below(400) : 3;
    const double shortest = kind == 0 ? 5.0 : kind == 1 ? 18.0 : 0.6;
    const Cell cell = generated_cell(draw, atoms, shortest);
    expect_as_measured(cell);
    lf::check::CloseAtomsRoom room;
    with_close +=
        lf::check::close_atoms_by_measuring({cell.vectors, cell.cart, cell.symbols}, 1.0, room)
                    .count > 0
            ? 1
            : 0;
  }
  // Cells with and without close atoms are both met often.
  EXPECT_GT(with_close, 80);
  EXPECT_LT(with_close, 320);
}

TEST(CloseAtoms, CellsNoGridIsLaidOverAreMeasured) {
  Draws draw(3);
  Cell cell = generated_cell(draw, 20, 8.0);
  cell.cart[5][1] = std::numeric_limits<double>::quiet_NaN();
  expect_as_measured(cell);
  cell.cart[5][1] = 1e300;
  expect_as_measured(cell);
  Cell flat = generated_cell(draw, 20, 8.0);
  for (std::size_t r = 0; r < 3; ++r) flat.vectors[r][2] = flat.vectors[r][1];
  expect_as_measured(flat);
}

TEST(CloseAtoms, NoAtomsNoneClose) {
  Draws draw(1);
  const Cell cell = generated_cell(draw, 0, 5.0);
  expect_as_measured(cell);
}

}  // namespace

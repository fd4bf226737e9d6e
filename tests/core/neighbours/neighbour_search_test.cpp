#include "core/neighbours/neighbour_search.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/cell/cell_filling.hpp"
#include "core/neighbours/internal/grid_search.hpp"
#include "core/neighbours/internal/pairwise_search.hpp"

namespace lf {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What the search reads and writes, under the names the run record gives them; room for as many
// atoms as a cell may hold.
struct TestCell {
  double cell_vectors[3][3] = {};
  int natoms = 0;
  std::vector<Symbol> atom_symbol = std::vector<Symbol>(kMaxAtoms);
  std::vector<std::array<double, 3>> frac = std::vector<std::array<double, 3>>(kMaxAtoms);
  std::vector<std::array<double, 3>> cart = std::vector<std::array<double, 3>>(kMaxAtoms);
  std::vector<double> hd = std::vector<double>(kMaxAtoms);
  Scratch scratch;

  CellAtoms atoms() const {
    const auto n = static_cast<std::size_t>(natoms);
    return {cell_vectors, {cart.data(), n}, {atom_symbol.data(), n}};
  }
  std::span<double> distances() { return {hd.data(), static_cast<std::size_t>(natoms)}; }
};

// The measuring step's Cartesian coordinates.
void place(TestCell& s) {
  for (int n = 0; n < s.natoms; ++n)
    s.cart[static_cast<std::size_t>(n)] =
        cartesian(s.cell_vectors, s.frac[static_cast<std::size_t>(n)]);
}

// The measuring step's Cartesian coordinates, then the fast search.
void measure(TestCell& s) {
  place(s);
  internal::nearest_non_hydrogen_quickly(s.atoms(), s.distances(), s.scratch);
}

// Uniform in [0, 1) from the raw generator, so the cases are the same with every library.
double unit(std::mt19937_64& rng) {
  return static_cast<double>(rng() >> 11) * 0x1.0p-53;
}
double between(std::mt19937_64& rng, double lo, double hi) {
  return lo + (hi - lo) * unit(rng);
}

// Cell vectors from lengths (bohr) and angles (degrees), in the cell step's frame.
void set_cell(TestCell& s, double a, double b, double c, double alpha, double beta, double gamma) {
  alpha *= kDegToRad;
  beta *= kDegToRad;
  gamma *= kDegToRad;
  auto& v = s.cell_vectors;
  v[0][0] = a;
  v[1][0] = v[2][0] = 0.0;
  v[0][1] = std::cos(gamma) * b;
  v[1][1] = std::sin(gamma) * b;
  v[2][1] = 0.0;
  v[0][2] = std::cos(beta) * c;
  v[1][2] = ((std::cos(alpha) - std::cos(beta) * std::cos(gamma)) * c) / std::sin(gamma);
  v[2][2] = std::sqrt((c * c - v[0][2] * v[0][2]) - v[1][2] * v[1][2]);
}

void add_atom(TestCell& s, const char* symbol, double x, double y, double z) {
  auto n = static_cast<std::size_t>(s.natoms++);
  s.atom_symbol[n].assign(symbol);
  s.frac[n] = {x, y, z};
}

// Compares distances found by a fast search with the exhaustive search's, bit for bit.
void expect_exhaustive_values(TestCell& s, const std::vector<double>& fast,
                              const std::string& what) {
  for (int n = 0; n < s.natoms; ++n) s.hd[static_cast<std::size_t>(n)] = -1.0;
  nearest_non_hydrogen_exhaustive(s.atoms(), s.distances());
  for (int n = 0; n < s.natoms; ++n) {
    double slow = s.hd[static_cast<std::size_t>(n)];
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast[static_cast<std::size_t>(n)]),
              std::bit_cast<std::uint64_t>(slow))
        << what << ": atom " << n + 1 << " fast " << fast[static_cast<std::size_t>(n)]
        << " exhaustive " << slow;
  }
}

// Runs the measuring step with the fast search, keeps its distances, then runs the
// exhaustive search on the same coordinates and compares bit for bit.
void expect_same_as_exhaustive(TestCell& s, const std::string& what) {
  measure(s);
  expect_exhaustive_values(s, std::vector<double>(s.hd.begin(), s.hd.begin() + s.natoms), what);
}

TEST(NeighbourSearch, SmallCellsByHand) {
  // Two atoms 2.0 bohr apart in a cell too large for any image to be nearer.
  auto s = std::make_unique<TestCell>();
  set_cell(*s, 40.0, 40.0, 40.0, 90.0, 90.0, 90.0);
  add_atom(*s, "C", 0.5, 0.5, 0.5);
  add_atom(*s, "O", 0.55, 0.5, 0.5);
  expect_same_as_exhaustive(*s, "pair");
  EXPECT_NEAR(s->hd[0], 2.0, 1e-12);
  EXPECT_EQ(s->hd[0], s->hd[1]);

  // A hydrogen atom measures to the other atom; the other atom has no non-hydrogen neighbour.
  s = std::make_unique<TestCell>();
  set_cell(*s, 40.0, 40.0, 40.0, 90.0, 90.0, 90.0);
  add_atom(*s, "Fe", 0.5, 0.5, 0.5);
  add_atom(*s, "H", 0.55, 0.5, 0.5);
  expect_same_as_exhaustive(*s, "hydrogen");
  EXPECT_EQ(s->hd[0], 99.0);
  EXPECT_NEAR(s->hd[1], 2.0, 1e-12);

  // One atom: its own images never count.
  s = std::make_unique<TestCell>();
  set_cell(*s, 3.0, 3.0, 3.0, 90.0, 90.0, 90.0);
  add_atom(*s, "Si", 0.25, 0.25, 0.25);
  expect_same_as_exhaustive(*s, "one atom");
  EXPECT_EQ(s->hd[0], 99.0);

  // No atoms at all.
  s = std::make_unique<TestCell>();
  set_cell(*s, 3.0, 3.0, 3.0, 90.0, 90.0, 90.0);
  expect_same_as_exhaustive(*s, "empty");
}

TEST(NeighbourSearch, OnlyTranslationsUpToTwoCount) {
  // Along a 10-bohr cell vector, the second atom lies 29.8 bohr from the first. Its image
  // three cells back (0.2 bohr away) is beyond the translations searched; the nearest image
  // searched is two cells back, 9.8 bohr away.
  auto s = std::make_unique<TestCell>();
  s->cell_vectors[0][0] = 10.0;
  s->cell_vectors[1][1] = 200.0;
  s->cell_vectors[2][2] = 200.0;
  add_atom(*s, "C", 0.0, 0.5, 0.5);
  add_atom(*s, "C", 2.98, 0.5, 0.5);
  expect_same_as_exhaustive(*s, "far along x");
  EXPECT_NEAR(s->hd[0], 9.8, 1e-9);
  EXPECT_NEAR(s->hd[1], 9.8, 1e-9);
}

// Cell shapes the generated cases draw from.
enum class Shape { kCubic, kTriclinic, kFlat, kLong, kShort, kTiny, kMixed, kRandomMatrix };

struct Generated {
  Shape shape;
  int atoms;
  double hydrogen_share;
  bool outside;     // fractional coordinates spread over [-3, 4)
  bool coincident;  // some atoms repeat earlier positions
};

void set_shape(TestCell& s, Shape shape, std::mt19937_64& rng) {
  switch (shape) {
    case Shape::kCubic: {
      double a = between(rng, 3.0, 40.0);
      set_cell(s, a, a, a, 90.0, 90.0, 90.0);
      break;
    }
    case Shape::kTriclinic:
      set_cell(s, between(rng, 4.0, 30.0), between(rng, 4.0, 30.0), between(rng, 4.0, 30.0),
               between(rng, 60.0, 120.0), between(rng, 60.0, 120.0), between(rng, 60.0, 120.0));
      break;
    case Shape::kFlat:  // small angles: the vectors nearly parallel
      set_cell(s, between(rng, 4.0, 30.0), between(rng, 4.0, 30.0), between(rng, 4.0, 30.0),
               between(rng, 1.0, 5.0), between(rng, 1.0, 5.0), between(rng, 1.0, 3.0));
      break;
    case Shape::kLong:
      set_cell(s, between(rng, 5.0e3, 2.0e4), between(rng, 4.0, 10.0), between(rng, 4.0, 10.0),
               90.0, between(rng, 80.0, 100.0), 90.0);
      break;
    case Shape::kShort:
      set_cell(s, between(rng, 1.0e-3, 1.0e-2), between(rng, 4.0, 10.0), between(rng, 4.0, 10.0),
               between(rng, 80.0, 100.0), 90.0, 90.0);
      break;
    case Shape::kTiny: {
      double a = between(rng, 1.0e-9, 1.0e-6);
      set_cell(s, a, a * 2.0, a * 3.0, 70.0, 80.0, 100.0);
      break;
    }
    case Shape::kMixed:
      set_cell(s, between(rng, 1.0e-4, 1.0e-3), between(rng, 2.0e2, 5.0e2), between(rng, 4.0, 10.0),
               90.0, 90.0, between(rng, 30.0, 150.0));
      break;
    case Shape::kRandomMatrix:
      for (auto& row : s.cell_vectors)
        for (double& x : row) x = between(rng, -20.0, 20.0);
      break;
  }
}

void generate(TestCell& s, const Generated& g, std::mt19937_64& rng) {
  set_shape(s, g.shape, rng);
  for (int n = 0; n < g.atoms; ++n) {
    const char* symbol = unit(rng) < g.hydrogen_share ? "H" : (unit(rng) < 0.5 ? "C" : "Na");
    if (g.coincident && n > 0 && unit(rng) < 0.3) {
      const auto& f = s.frac[static_cast<std::size_t>(rng() % static_cast<unsigned>(n))];
      add_atom(s, symbol, f[0], f[1], f[2]);
      continue;
    }
    double lo = g.outside ? -3.0 : 0.0, hi = g.outside ? 4.0 : 1.0;
    add_atom(s, symbol, between(rng, lo, hi), between(rng, lo, hi), between(rng, lo, hi));
  }
}

TEST(NeighbourSearch, GeneratedCellsMatchExhaustive) {
  std::mt19937_64 rng(20220221);
  const Shape shapes[] = {Shape::kCubic, Shape::kTriclinic, Shape::kFlat,  Shape::kLong,
                          Shape::kShort, Shape::kTiny,      Shape::kMixed, Shape::kRandomMatrix};
  const int sizes[] = {1, 2, 3, 7, 40};
  const double hydrogen_shares[] = {0.0, 0.4, 1.0};
  int case_number = 0;
  for (Shape shape : shapes) {
    for (int atoms : sizes)
      for (double share : hydrogen_shares) {
        // Plain coordinates, coordinates outside the cell, or repeated positions in turn.
        const int variant = case_number % 3;
        Generated g{shape, atoms, share, variant == 1, variant == 2};
        auto s = std::make_unique<TestCell>();
        generate(*s, g, rng);
        expect_same_as_exhaustive(*s, "case " + std::to_string(++case_number));
        if (HasFatalFailure()) return;
      }
    // A few hundred atoms, some of them coincident.
    auto s = std::make_unique<TestCell>();
    generate(*s, Generated{shape, 300, 0.4, false, true}, rng);
    expect_same_as_exhaustive(*s, "case " + std::to_string(++case_number));
    if (HasFatalFailure()) return;
  }
}

// In a cell without hydrogen the symbols do not matter: the distances with the atoms' own
// symbols are, bit for bit, those with no symbols at all (which the check's measure of every
// pair of atoms takes), on every shape and size the searches take.
TEST(NeighbourSearch, WithoutHydrogenTheSymbolsDoNotMatter) {
  std::mt19937_64 rng(73);
  const Shape shapes[] = {Shape::kCubic, Shape::kTriclinic, Shape::kFlat,  Shape::kLong,
                          Shape::kShort, Shape::kTiny,      Shape::kMixed, Shape::kRandomMatrix};
  int case_number = 0;
  for (Shape shape : shapes)
    for (int atoms : {1, 2, 5, 40, 300}) {
      auto s = std::make_unique<TestCell>();
      generate(*s, Generated{shape, atoms, 0.0, case_number % 3 == 1, case_number % 3 == 2}, rng);
      place(*s);
      nearest_non_hydrogen(s->atoms(), s->distances(), s->scratch);
      const auto n = static_cast<std::size_t>(s->natoms);
      const std::vector<Symbol> unnamed(n, Symbol());
      std::vector<double> without_symbols(n, kNaN);
      auto scratch = std::make_unique<Scratch>();
      nearest_non_hydrogen({s->cell_vectors, {s->cart.data(), n}, unnamed}, without_symbols,
                           *scratch);
      ++case_number;
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(without_symbols[i]),
                  std::bit_cast<std::uint64_t>(s->hd[i]))
            << "case " << case_number << ", atom " << i + 1;
    }
}

// A run searches cells of a few dozen atoms pair by pair and larger ones over the grid. Both
// are compared with the exhaustive search on the same small cells, so that each stays tested on
// the sizes the other takes in a run. The pairwise search takes every cell of an ordinary shape.
TEST(NeighbourSearch, PairwiseAndGridSearchesOnSmallCells) {
  std::mt19937_64 rng(41);
  const Shape shapes[] = {Shape::kCubic, Shape::kTriclinic, Shape::kFlat,  Shape::kLong,
                          Shape::kShort, Shape::kTiny,      Shape::kMixed, Shape::kRandomMatrix};
  int case_number = 0;
  for (Shape shape : shapes)
    for (int atoms : {2, 5, 19, internal::kMostPairwiseAtoms})
      for (int variant = 0; variant < 3; ++variant) {
        // No hydrogen, some, or a third; coordinates outside the cell; repeated positions.
        auto s = std::make_unique<TestCell>();
        generate(*s, Generated{shape, atoms, 0.15 * variant, variant == 1, variant == 2}, rng);
        place(*s);
        const std::string what = "case " + std::to_string(++case_number);
        std::vector<double> fast(static_cast<std::size_t>(atoms), -1.0);
        const bool taken = internal::nearest_by_pairs(s->atoms(), fast);
        if (shape == Shape::kCubic || shape == Shape::kTriclinic) {
          EXPECT_TRUE(taken) << what;
        }
        if (taken) expect_exhaustive_values(*s, fast, what + " by pairs");
        ASSERT_TRUE(internal::nearest_on_grid(s->atoms(), fast, s->scratch));
        expect_exhaustive_values(*s, fast, what + " on the grid");
        if (HasFatalFailure()) return;
      }
}

// Atoms just inside and just outside the reach of the first bound along each axis, in cells from
// nearly flat to square: the pairwise search keeps every translation that can give a smaller
// distance, and the searches agree where the nearest image is not the one nearest in fractional
// terms.
TEST(NeighbourSearch, PairwiseSearchInSkewedCells) {
  std::mt19937_64 rng(43);
  for (double angle : {0.6, 2.0, 10.0, 30.0, 60.0, 89.0})
    for (int round = 0; round < 6; ++round) {
      auto s = std::make_unique<TestCell>();
      set_cell(*s, between(rng, 4.0, 12.0), between(rng, 4.0, 12.0), between(rng, 4.0, 12.0),
               90.0 + (round % 2 == 0 ? angle : -angle) / 3.0, 90.0, angle);
      for (int n = 0; n < 24; ++n)
        add_atom(*s, n % 6 == 5 ? "H" : "Mg", unit(rng), unit(rng), unit(rng));
      place(*s);
      const std::string what = "angle " + std::to_string(angle) + " round " + std::to_string(round);
      std::vector<double> fast(24, -1.0);
      if (internal::nearest_by_pairs(s->atoms(), fast)) expect_exhaustive_values(*s, fast, what);
      expect_same_as_exhaustive(*s, what + " as a run searches it");
      if (HasFatalFailure()) return;
    }
}

// What the pairwise search leaves to the grid, writing nothing: more atoms than it takes, and
// cells whose bounds it cannot keep exact.
TEST(NeighbourSearch, PairwiseSearchLeavesOtherCellsToTheGrid) {
  struct Case {
    const char* name;
    double v[3][3];  // [component][vector]
    int atoms;
    double far;  // a coordinate of the first atom, in cells
  };
  const Case cases[] = {
      {"one atom too many",
       {{9, 0, 0}, {0, 9, 0}, {0, 0, 9}},
       internal::kMostPairwiseAtoms + 1,
       0.5},
      {"a vector zero", {{9, 0, 0}, {0, 0, 0}, {0, 0, 9}}, 10, 0.5},
      {"two vectors nearly parallel", {{9, 9, 0}, {0, 1.0e-3, 0}, {0, 0, 9}}, 10, 0.5},
      {"vectors nearly in one plane", {{9, 0, 4.5}, {0, 9, 4.5}, {0, 0, 1.0e-3}}, 10, 0.5},
      {"NaN component", {{9, 0, 0}, {0, 9, 0}, {0, 0, kNaN}}, 10, 0.5},
      {"subnormal", {{4.0e-320, 0, 0}, {0, 5.0e-320, 0}, {0, 0, 6.0e-320}}, 10, 0.5},
      {"coordinates too large", {{9, 0, 0}, {0, 9, 0}, {0, 0, 9}}, 10, 1.0e250},
  };
  std::mt19937_64 rng(47);
  for (const Case& c : cases) {
    auto s = std::make_unique<TestCell>();
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) s->cell_vectors[r][k] = c.v[r][k];
    for (int n = 0; n < c.atoms; ++n) add_atom(*s, "C", unit(rng), unit(rng), unit(rng));
    s->frac[0][0] = c.far;
    place(*s);
    std::vector<double> untouched(static_cast<std::size_t>(c.atoms), -1.0);
    EXPECT_FALSE(internal::nearest_by_pairs(s->atoms(), untouched)) << c.name;
    for (double d : untouched) EXPECT_EQ(d, -1.0) << c.name;
    expect_same_as_exhaustive(*s, c.name);
  }
}

// Many random cells of a couple of hundred atoms: the searches start from every position within
// a grid cell and meet their nearest neighbours at every distance from the grid cells' faces.
TEST(NeighbourSearch, ManyRandomCells) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 40; ++i) {
    auto s = std::make_unique<TestCell>();
    generate(*s, Generated{i % 2 == 0 ? Shape::kCubic : Shape::kTriclinic, 200, 0.3, false, false},
             rng);
    expect_same_as_exhaustive(*s, "cell " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

// A dense cell with sparse regions: some atoms have their nearest neighbour far away or none
// within 99 bohr, which a first, narrow search cannot settle.
TEST(NeighbourSearch, IsolatedAtomsInLargeCells) {
  std::mt19937_64 rng(7);
  for (int variant = 0; variant < 4; ++variant) {
    auto s = std::make_unique<TestCell>();
    double a = variant < 2 ? 150.0 : 60.0;
    set_cell(*s, a, a * 1.1, a * 0.9, 90.0, 95.0 + variant, 90.0);
    // A cluster in one corner, and a few atoms spread out.
    for (int n = 0; n < 200; ++n)
      add_atom(*s, n % 3 == 0 ? "H" : "O", between(rng, 0.0, 0.1), between(rng, 0.0, 0.1),
               between(rng, 0.0, 0.1));
    for (int n = 0; n < 6; ++n)
      add_atom(*s, "Cl", between(rng, 0.2, 0.9), between(rng, 0.2, 0.9), between(rng, 0.2, 0.9));
    expect_same_as_exhaustive(*s, "isolated " + std::to_string(variant));
  }
}

// One atom alone at one end of the occupied stretch of a cell along one axis, a group of atoms
// at a distance X, and the group's images one cell away, at L - X from the lone atom: for many
// lengths the nearest image lies outside any box narrower than L - X around the occupied
// stretch. Each axis and each end, since the search treats the axes differently.
TEST(NeighbourSearch, NearestImageFarOutsideTheOccupiedStretch) {
  std::mt19937_64 rng(11);
  for (int axis = 0; axis < 3; ++axis)
    for (bool upper : {false, true})
      for (double length = 14.0; length < 60.0; length += 4.5)
        for (double share : {0.5, 0.6}) {
          auto s = std::make_unique<TestCell>();
          for (int k = 0; k < 3; ++k) s->cell_vectors[k][k] = k == axis ? length : 20.0;
          auto place = [&](const char* symbol, double along, double lo, double hi) {
            double f[3];
            for (int k = 0; k < 3; ++k) f[k] = k == axis ? along : between(rng, lo, hi);
            if (upper) f[axis] = 0.999 - f[axis];
            add_atom(*s, symbol, f[0], f[1], f[2]);
          };
          place("K", 0.0, 0.5, 0.5);
          for (int n = 0; n < 39; ++n) place("Br", share + between(rng, 0.0, 0.02), 0.4, 0.6);
          expect_same_as_exhaustive(*s, "axis " + std::to_string(axis) + (upper ? " upper" : "") +
                                            " length " + std::to_string(length));
          if (HasFatalFailure()) return;
        }
}

TEST(NeighbourSearch, DegenerateCells) {
  struct Case {
    const char* name;
    double v[3][3];  // [component][vector]
  };
  const Case cases[] = {
      {"first vector zero", {{0, 0, 0}, {0, 7, 0}, {0, 0, 9}}},
      {"all vectors zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"two equal vectors", {{5, 5, 0}, {0, 0, 0}, {0, 0, 6}}},
      {"NaN component", {{5, 0, 0}, {0, 6, 0}, {0, 0, kNaN}}},
      {"infinite component", {{5, 0, 0}, {0, 6, kInf}, {0, 0, 7}}},
      {"negative infinity", {{-kInf, 0, 0}, {0, 6, 0}, {0, 0, 7}}},
      {"huge", {{1.0e150, 0, 0}, {0, 1.0e150, 0}, {0, 0, 1.0e150}}},
      {"subnormal", {{4.0e-320, 0, 0}, {0, 5.0e-320, 0}, {1.0e-321, 0, 6.0e-320}}},
  };
  std::mt19937_64 rng(99);
  for (const Case& c : cases)
    for (int atoms : {1, 2, 30}) {
      auto s = std::make_unique<TestCell>();
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) s->cell_vectors[r][k] = c.v[r][k];
      for (int n = 0; n < atoms; ++n)
        add_atom(*s, n % 4 == 3 ? "H" : "C", unit(rng), unit(rng), unit(rng));
      expect_same_as_exhaustive(*s, std::string(c.name) + " with " + std::to_string(atoms));
    }
}

TEST(NeighbourSearch, ExtremeCoordinates) {
  std::mt19937_64 rng(5);
  const double odd_values[] = {kNaN, kInf, -kInf, 1.0e12, -1.0e5, 3.0e3, -0.0, 1.0e-300};
  for (double odd : odd_values) {
    auto s = std::make_unique<TestCell>();
    set_cell(*s, 9.0, 10.0, 11.0, 80.0, 95.0, 100.0);
    for (int n = 0; n < 40; ++n)
      add_atom(*s, n % 5 == 0 ? "H" : "N", unit(rng), unit(rng), unit(rng));
    // The odd value in one coordinate of one non-hydrogen and of one hydrogen atom.
    s->frac[3][1] = odd;
    s->frac[5][2] = odd;
    expect_same_as_exhaustive(*s, "coordinate " + std::to_string(odd));
  }
}

// Atoms well outside the cell are searched from one by one while the rest use the grid; an
// outlier's images two cells back can still land among the others. Atoms about two or three
// cells out lie near the largest shift of a translation from the grid's box: beyond it their
// images are not tried, within it they may be the nearest.
TEST(NeighbourSearch, AtomsFarOutsideTheCellAmongOrdinaryOnes) {
  std::mt19937_64 rng(11);
  const double outside[] = {2.05, 2.97,  3.02, -1.03, -2.0,   3.6,   -2.4,
                            17.9, -18.2, 20.3, 1.0e3, -1.0e6, 1.0e9, 1.0e15};
  for (double x : outside) {
    auto s = std::make_unique<TestCell>();
    set_cell(*s, 5.0, 6.0, 7.0, 90.0, 100.0, 90.0);
    for (int n = 0; n < 300; ++n)
      add_atom(*s, n % 7 == 0 ? "H" : "C", unit(rng), unit(rng), unit(rng));
    for (int n = 0; n < 12; ++n) {
      const int i = 5 + 20 * n;
      s->frac[static_cast<std::size_t>(i)][static_cast<std::size_t>(n % 3)] = x + 0.01 * n;
    }
    expect_same_as_exhaustive(*s, "outside at " + std::to_string(x));
  }
}

// Many atoms crowded together far outside the cell, as when coordinates in another unit are read
// as fractions: they are searched over a grid of their own, and their images two cells back can
// still be the nearest for one another, or reach the atoms inside the cell.
TEST(NeighbourSearch, ManyAtomsTogetherFarOutsideTheCell) {
  std::mt19937_64 rng(17);
  for (double x : {40.0, 1000.0, -3.0e5, 1.0e9}) {
    auto s = std::make_unique<TestCell>();
    set_cell(*s, 5.0, 6.0, 7.0, 90.0, 100.0, 90.0);
    for (int n = 0; n < 150; ++n)
      add_atom(*s, n % 7 == 0 ? "H" : "C", unit(rng), unit(rng), unit(rng));
    for (int n = 0; n < 350; ++n)
      add_atom(*s, n % 5 == 0 ? "H" : "O", x + between(rng, 0.0, 3.0), unit(rng), unit(rng));
    // Only hydrogen far outside, too.
    for (int n = 0; n < 20; ++n) add_atom(*s, "H", -x + between(rng, 0.0, 0.2), unit(rng), 0.5);
    expect_same_as_exhaustive(*s, "together at " + std::to_string(x));
  }
}

// Cells far larger than any distance that counts.
TEST(NeighbourSearch, HugeCells) {
  std::mt19937_64 rng(12);
  for (double length : {1.0e8, 1.0e12, 1.0e30, 1.0e150}) {
    auto s = std::make_unique<TestCell>();
    set_cell(*s, length, length * 1.5, length, 90.0, 90.0, 120.0);
    for (int n = 0; n < 60; ++n) add_atom(*s, "O", unit(rng), unit(rng), unit(rng));
    add_atom(*s, "O", 0.25, 0.25, 0.25);
    add_atom(*s, "O", 0.25, 0.25, 0.25 + 1.0 / length);
    expect_same_as_exhaustive(*s, "length " + std::to_string(length));
  }
}

// The exhaustive search's value for one atom.
double exhaustive_for(const TestCell& s, int n) {
  double best = 99.0;
  for (int t1 = -2; t1 <= 2; ++t1)
    for (int t2 = -2; t2 <= 2; ++t2)
      for (int t3 = -2; t3 <= 2; ++t3)
        for (int m = 0; m < s.natoms; ++m) {
          if (m == n || s.atom_symbol[static_cast<std::size_t>(m)].equals_padded("H")) continue;
          const double d = image_distance(s.cart[static_cast<std::size_t>(n)],
                                          s.cart[static_cast<std::size_t>(m)],
                                          translation_products(s.cell_vectors, t1, t2, t3));
          if (d < best) best = d;
        }
  return best;
}

// Thousands of atoms crowded into a small part of a large cell, more than the search gathers
// around one place at once, among atoms spread thinly over the rest. A sample of the atoms is
// compared with the exhaustive search, which would take too long for all of them.
TEST(NeighbourSearch, CrowdedCells) {
  std::mt19937_64 rng(13);
  for (double spread : {0.002, 0.02}) {
    auto s = std::make_unique<TestCell>();
    set_cell(*s, 60.0, 70.0, 80.0, 90.0, 100.0, 90.0);
    for (int n = 0; n < 4600; ++n)
      add_atom(*s, n % 9 == 0 ? "H" : "Si", 0.3 + between(rng, 0.0, spread),
               0.6 + between(rng, 0.0, spread), 0.1 + between(rng, 0.0, spread));
    for (int n = 0; n < 40; ++n) add_atom(*s, "O", unit(rng), unit(rng), unit(rng));
    measure(*s);
    for (int n = 0; n < s->natoms; n += n < 4600 ? 97 : 1) {
      const double fast = s->hd[static_cast<std::size_t>(n)];
      const double slow = exhaustive_for(*s, n);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(slow))
          << "spread " << spread << ": atom " << n + 1 << " fast " << fast << " exhaustive "
          << slow;
    }
  }
}

// Atoms on dense lines of a regular grid, every other one hydrogen, whose lines lie far from the
// other atoms, or far outside an oblique cell and partly over images of one another: the search
// from one atom meets cells crowded with images along a line, and scans them again and again.
// With lines long enough, their crowded cells are sorted along a line, and a search from a
// hydrogen atom beside or far across one keeps to the images near its foot; atoms deep inside the
// box of a long oblique line far outside the cell are proven by their distance to its faces.
// A sample of the atoms (every `stride`-th) is compared with the exhaustive search.
struct GridLines {
  int counts[3];
  double lengths[3], angles[3], steps[3], offsets[3];
  int hydrogen_parity;
  int stride;
};

TEST(NeighbourSearch, DenseLinesOfAGrid) {
  const GridLines cases[] = {
      {{2, 600, 2}, {30, 10, 100}, {90, 90, 60}, {0.495, 0.5 / 600, 0.495}, {0, 0, 0.5}, 1, 7},
      {{2, 2, 600}, {20, 27, 100}, {160, 30, 150}, {1.0 / 3, 0.45, 0.1}, {100, 0.5, -3}, 1, 7},
      {{1, 3, 500}, {8, 9, 40}, {90, 100, 90}, {0, 0.3, 0.01}, {0, 0.1, -2}, 0, 7},
      {{2, 1, 700}, {15, 12, 50}, {70, 90, 110}, {0.5, 0, 0.0025}, {-40, 0.2, 3}, 1, 7},
      {{2, 1000, 2}, {30, 10, 100}, {90, 90, 60}, {0.495, 0.5 / 1000, 0.495}, {0, 0, 0.5}, 1, 53},
      {{2, 2, 1000}, {20, 27, 100}, {160, 30, 150}, {1.0 / 3, 0.45, 0.1}, {100, 0.5, -3}, 1, 53},
      {{2, 1000, 2}, {25, 12, 40}, {80, 95, 70}, {0.3, 0.6 / 1000, 0.05}, {0.1, 0.2, 0.3}, 1, 53},
  };
  for (const GridLines& g : cases) {
    auto s = std::make_unique<TestCell>();
    set_cell(*s, g.lengths[0], g.lengths[1], g.lengths[2], g.angles[0], g.angles[1], g.angles[2]);
    int number = 0;
    for (int i = 0; i < g.counts[0]; ++i)
      for (int j = 0; j < g.counts[1]; ++j)
        for (int k = 0; k < g.counts[2]; ++k) {
          ++number;
          add_atom(*s, number % 2 == g.hydrogen_parity ? "H" : "C", g.offsets[0] + i * g.steps[0],
                   g.offsets[1] + j * g.steps[1], g.offsets[2] + k * g.steps[2]);
        }
    measure(*s);
    for (int n = 0; n < s->natoms; n += g.stride) {
      const double fast = s->hd[static_cast<std::size_t>(n)];
      const double slow = exhaustive_for(*s, n);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(slow))
          << "lines of " << s->natoms << " atoms at " << g.offsets[0] << ": atom " << n + 1
          << " fast " << fast << " exhaustive " << slow;
    }
  }
}

}  // namespace
}  // namespace lf

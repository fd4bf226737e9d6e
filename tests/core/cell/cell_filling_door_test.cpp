// The cell filling's door (one operation untested, many through the bucketed index) keeps the
// atoms its plain reference keeps, in the same order and to the last bit, for every count of
// operations, for sites on and near special positions and in general ones, and when the tables
// fill up on the way.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/cell/cell_filling.hpp"

namespace lf {
namespace {

class Structures {
 public:
  explicit Structures(std::uint64_t seed) : random_(seed) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Operations as the list reader stores them: coefficients -1, 0 or +1 of a signed permutation
  // (now and then a hexagonal x-y), translations in twelfths, some of them whole cells, so that
  // operations that differ by a lattice vector make duplicates.
  std::vector<SymmetryOp> operations(int count) {
    static constexpr int kTwelfths[] = {0, 0, 0, 6, 4, 8, 3, 9, 2, 10, 12, -6, 18, 7};
    std::vector<SymmetryOp> ops;
    for (int k = 0; k < count; ++k) {
      int coefficients[3][3] = {};
      int twelfths[3];
      int order[3] = {0, 1, 2};
      for (int i = 2; i > 0; --i) std::swap(order[i], order[pick(i + 1)]);
      for (int r = 0; r < 3; ++r) {
        coefficients[r][order[r]] = pick(2) == 0 ? 1 : -1;
        twelfths[r] = kTwelfths[pick(static_cast<int>(std::size(kTwelfths)))];
      }
      if (pick(8) == 0) coefficients[0][order[1]] = -coefficients[1][order[1]];
      if (k == 0) {
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) coefficients[r][c] = r == c ? 1 : 0;
      }
      SymmetryOp op;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) op.m[r][c] = coefficients[r][c];
        op.m[r][3] = static_cast<double>(twelfths[r]) / 12.0;
      }
      ops.push_back(op);
    }
    return ops;
  }

  double coordinate() {
    switch (pick(10)) {
      case 0:
        return std::uniform_real_distribution<double>(-0.2, 1.2)(random_);
      case 1:
        return static_cast<double>(pick(25)) / 24.0 + (pick(2) == 0 ? 3e-5 : -7e-5);
      case 2:
        return pick(2) == 0 ? -0.0 : 1.0;
      case 3:
        return pick(60) == 0 ? std::numeric_limits<double>::infinity() : 0.5;
      default:
        return static_cast<double>(pick(25)) / 24.0;
    }
  }

  std::vector<Position> sites(int count) {
    std::vector<Position> sites(static_cast<std::size_t>(count));
    for (Position& p : sites)
      for (double& v : p) v = coordinate();
    return sites;
  }

 private:
  std::mt19937_64 random_;
};

bool same_bits(const Position& a, const Position& b) {
  for (std::size_t r = 0; r < 3; ++r)
    if (std::bit_cast<std::uint64_t>(a[r]) != std::bit_cast<std::uint64_t>(b[r])) return false;
  return true;
}

TEST(CellFillingDoor, KeepsWhatThePlainFillingKeeps) {
  Structures s(35353);
  long atoms = 0, images = 0;
  for (int round = 0; round < 3000; ++round) {
    static constexpr int kCounts[] = {0, 1, 1, 2, 4, 8, 15, 16, 24, 48, 96, 192, 200, 201};
    const int nops = kCounts[s.pick(static_cast<int>(std::size(kCounts)))];
    const std::vector<SymmetryOp> ops = s.operations(nops);
    const std::vector<Position> sites = s.sites(1 + s.pick(nops > 48 ? 4 : 12));
    const std::size_t full = sites.size() * static_cast<std::size_t>(nops);
    const std::size_t capacity =
        s.pick(4) == 0 ? static_cast<std::size_t>(s.pick(static_cast<int>(full) + 1)) : full;
    std::vector<Position> frac(capacity), plain_frac(capacity);
    std::vector<std::int32_t> site(capacity), plain_site(capacity);
    const FilledCell filled = fill_cell_atoms({ops, sites}, {frac, site});
    const FilledCell plain = fill_cell_atoms_plainly({ops, sites}, {plain_frac, plain_site});
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << nops << " operations");
    ASSERT_EQ(filled.atoms, plain.atoms);
    ASSERT_EQ(filled.complete, plain.complete);
    ASSERT_EQ(filled.sites_filled, plain.sites_filled);
    for (std::size_t n = 0; n < static_cast<std::size_t>(filled.atoms); ++n) {
      ASSERT_TRUE(same_bits(frac[n], plain_frac[n])) << "atom " << n + 1;
      ASSERT_EQ(site[n], plain_site[n]) << "atom " << n + 1;
    }
    atoms += filled.atoms;
    images += static_cast<long>(full);
  }
  // Duplicates and kept images both common, or the comparison proves little.
  EXPECT_GT(atoms, images / 10);
  EXPECT_LT(atoms, images * 9 / 10);
}

}  // namespace
}  // namespace lf

// The index of a site's kept positions must decide exactly as testing every kept position does.
#include "core/cell/internal/kept_positions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace lf::internal {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool any_same(const std::vector<Position>& kept, const Position& p) {
  for (const Position& k : kept)
    if (same_atom(p, k)) return true;
  return false;
}

// Coordinates that make the decisions hard: near the cell faces, on special positions whose
// reach is widest against a bucket edge, at distances around the tolerance, outside the cell
// and not numbers at all.
class Coordinates {
 public:
  explicit Coordinates(std::uint64_t seed) : random_(seed) {}

  double base() {
    switch (pick(8)) {
      case 0:
        return uniform(0.0, 1.0);
      case 1:
        return static_cast<double>(pick(25)) / 24.0;
      case 2:
        return static_cast<double>(pick(513)) / 512.0;  // on a bucket edge
      case 3:
        return (static_cast<double>(pick(512)) + 0.5) / 256.0;
      case 4:
        return pick(2) == 0 ? 0.0 : 1.0;
      case 5:
        return std::nextafter(pick(2) == 0 ? 0.0 : 1.0, 0.5);
      case 6:
        return -0.0;
      default:
        return uniform(0.0, 1.0);
    }
  }

  // Moves v by about the root of the tolerance, or by much less or much more, or across a face.
  double moved(double v) {
    switch (pick(8)) {
      case 0:
        return v;
      case 1:
        return v + sign() * 1.0e-4 * (1.0 + uniform(-1e-6, 1e-6));
      case 2:
        return v + sign() * uniform(0.0, 1.2e-4);
      case 3:
        return v + sign() * uniform(0.0, 1e-12);
      case 4:
        return v + sign() * uniform(1e-4, 1e-3);
      case 5:
        return wrapped(v + sign() * uniform(0.0, 1.2e-4));
      case 6:
        return v + sign() * 1.0e-4 * 0.5;  // half the reach the index assumes
      default:
        return v + sign() * uniform(0.0, 1e-5);
    }
  }

  // Now and then a coordinate the cell filling leaves outside the cell, or one that is no number.
  double odd(double v) {
    if (pick(40) != 0) return v;
    const double odd_values[] = {1.5,  -0.5,  3.0,  -2.25,   1e300,   -1e300, 4503599627370496.5,
                                 kInf, -kInf, kNaN, v + 1.0, v - 1.0, v + 2.0};
    return odd_values[pick(sizeof odd_values / sizeof odd_values[0])];
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  double uniform(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(random_);
  }
  double sign() { return pick(2) == 0 ? -1.0 : 1.0; }
  static double wrapped(double v) {
    if (v >= 1.0) v = v - 1.0;
    if (v < 0.0) v = v + 1.0;
    return v;
  }

  std::mt19937_64 random_;
};

// Rounds of one site each: candidates are made around a few centres, so that many are
// duplicates and many miss by a hair; each is tested by the index and by every kept position,
// and kept when neither finds it.
TEST(KeptPositions, DecidesAsTestingEveryKeptPosition) {
  Coordinates c(20261216);
  KeptPositions index;
  std::vector<Position> kept;
  kept.reserve(KeptPositions::kCapacity);
  long duplicates = 0;
  long candidates = 0;
  for (int round = 0; round < 2000; ++round) {
    index.clear();
    kept.clear();
    const int centre_count = 1 + c.pick(12);
    std::vector<Position> centres(static_cast<std::size_t>(centre_count));
    for (Position& centre : centres)
      for (double& v : centre) v = c.base();
    while (static_cast<int>(kept.size()) < KeptPositions::kCapacity && c.pick(250) != 0) {
      Position p = centres[static_cast<std::size_t>(c.pick(centre_count))];
      for (double& v : p) v = c.odd(c.moved(v));
      const bool expected = any_same(kept, p);
      ASSERT_EQ(index.holds_same_atom(p, kept.data()), expected)
          << "round " << round << " at " << p[0] << ", " << p[1] << ", " << p[2];
      ++candidates;
      if (expected) {
        ++duplicates;
        continue;
      }
      kept.push_back(p);
      index.add(p);
      ASSERT_EQ(index.count(), static_cast<int>(kept.size()));
    }
  }
  // The inputs are worth their name only when both decisions are common.
  EXPECT_GT(duplicates, candidates / 10);
  EXPECT_LT(duplicates, candidates * 9 / 10);
}

// A site on a special position: most of its images are the kept ones to the last bit, the rest
// a few units in the last place away, on the other side of a face or of zero's sign.
TEST(KeptPositions, ImagesOfSpecialPositionsDecideAsTestingEveryKeptPosition) {
  Coordinates c(35035);
  KeptPositions index;
  std::vector<Position> kept;
  kept.reserve(KeptPositions::kCapacity);
  long exact = 0;
  for (int round = 0; round < 2000; ++round) {
    index.clear();
    kept.clear();
    for (int n = 0;
         n < KeptPositions::kCapacity && static_cast<int>(kept.size()) < KeptPositions::kCapacity;
         ++n) {
      Position p;
      for (double& v : p) {
        v = static_cast<double>(c.pick(25)) / 24.0;
        switch (c.pick(12)) {
          case 0:
            v = std::nextafter(v, 2.0);
            break;
          case 1:
            v = v == 0.0 ? -0.0 : v;
            break;
          case 2:
            v = v == 0.0 ? 1.0 : v;
            break;
          default:
            break;
        }
      }
      const bool expected = any_same(kept, p);
      for (const Position& k : kept) exact += k == p ? 1 : 0;
      ASSERT_EQ(index.holds_same_atom(p, kept.data()), expected)
          << "round " << round << " at " << p[0] << ", " << p[1] << ", " << p[2];
      if (expected) continue;
      kept.push_back(p);
      index.add(p);
    }
  }
  EXPECT_GT(exact, 1000);
}

// A site whose first positions are all new stops looking positions up by their bits; its later
// duplicates, of positions filed before and after that, are still found.
TEST(KeptPositions, DuplicatesAfterManyNewPositionsAreFound) {
  for (int before : {0, 31, 32, 33, 80}) {
    SCOPED_TRACE(before);
    KeptPositions index;
    std::vector<Position> kept;
    for (int n = 0; n < before + 20; ++n) {
      const Position p = {static_cast<double>(n) / 128.0 + 0.001, 0.25, 0.75};
      ASSERT_FALSE(index.holds_same_atom(p, kept.data()));
      kept.push_back(p);
      index.add(p);
    }
    for (const Position& p : kept) EXPECT_TRUE(index.holds_same_atom(p, kept.data()));
    for (Position p : kept) {
      p[1] = std::nextafter(p[1], 1.0);
      EXPECT_TRUE(index.holds_same_atom(p, kept.data()));
    }
  }
}

// Positions on either side of a cell face, and a position left outside the cell, are found
// however they are filed.
TEST(KeptPositions, FindsAcrossFacesAndOutsideTheCell) {
  struct Case {
    const char* what;
    Position kept;
    Position candidate;
    bool same;
  };
  const Case cases[] = {
      {"0.0 and just below 1.0", {0.0, 0.3, 0.3}, {1.0 - 1e-8, 0.3, 0.3}, true},
      {"1.0 and 0.0", {1.0, 0.5, 0.5}, {0.0, 0.5, 0.5}, true},
      {"0.9e-4 apart across the face", {0.99995, 0.3, 0.3}, {0.00004, 0.3, 0.3}, true},
      {"1.1e-4 apart", {0.2, 0.3, 0.3}, {0.2 + 1.1e-4, 0.3, 0.3}, false},
      {"kept outside the cell", {1.25, 0.3, 0.3}, {0.25, 0.3, 0.3}, true},
      {"new outside the cell", {0.25, 0.3, 0.3}, {-1.75, 0.3, 0.3}, true},
      {"far outside the cell", {1e300, 0.3, 0.3}, {0.7, 0.3, 0.3}, true},
      {"not a number", {kNaN, 0.3, 0.3}, {kNaN, 0.3, 0.3}, false},
      // The same bits are found by them; zeros of either sign are one atom all the same.
      {"the same bits", {0.25, 0.5, 0.75}, {0.25, 0.5, 0.75}, true},
      {"zeros of either sign", {0.0, 0.5, 0.0}, {-0.0, 0.5, 0.0}, true},
      {"the same bits outside the cell", {1.25, 0.5, 0.75}, {1.25, 0.5, 0.75}, true},
      {"the same infinity", {kInf, 0.5, 0.75}, {kInf, 0.5, 0.75}, false},
  };
  KeptPositions index;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    index.clear();
    EXPECT_FALSE(index.holds_same_atom(c.candidate, &c.kept));
    index.add(c.kept);
    EXPECT_EQ(index.holds_same_atom(c.candidate, &c.kept), c.same);
    EXPECT_EQ(same_atom(c.candidate, c.kept), c.same);
  }
}

}  // namespace
}  // namespace lf::internal

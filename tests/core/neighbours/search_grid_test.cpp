#include "core/neighbours/internal/search_grid.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/neighbours/neighbour_search.hpp"

namespace lf::internal {
namespace {

// A grid around the atoms searched from, all within the box lo..hi, widened by `width`.
Grid grid_around(double lo, double hi, double width) {
  Bounds queries;
  queries.take({lo, lo, lo});
  queries.take({hi, hi, hi});
  return Grid(queries, width, 1.0, 4.0 * (hi + width), 1.0e-9, 4096);
}

// The reach a search from a point can prove: just short of the nearest face of the grid's box,
// an image left out of the box lying beyond a face; never more than a search from the largest
// distance needs; and never less than the reach proven for every atom searched from.
TEST(SearchGrid, ProvableReachIsTheDistanceToTheNearestFace) {
  struct Case {
    double lo, hi, width;
    std::array<double, 3> p;
    double nearest_face;  // 0 when no face is nearer than the whole reach
  };
  const Case cases[] = {
      {0.0, 100.0, 5.0, {0.0, 0.0, 0.0}, 5.0},       // a corner atom: the width
      {0.0, 100.0, 5.0, {50.0, 50.0, 50.0}, 55.0},   // the middle
      {0.0, 100.0, 5.0, {50.0, 50.0, 3.0}, 8.0},     // near one face
      {0.0, 100.0, 5.0, {50.0, 97.0, 50.0}, 8.0},    // near the opposite face of another axis
      {0.0, 1000.0, 5.0, {500.0, 400.0, 600.0}, 0},  // deep inside a large box
      {0.0, 1000.0, 99.0, {0.0, 500.0, 500.0}, 99.0},
  };
  for (const Case& c : cases) {
    const Grid grid = grid_around(c.lo, c.hi, c.width);
    const double reach = grid.provable_at(c.p.data());
    const std::string what = "box " + std::to_string(c.hi) + " width " + std::to_string(c.width) +
                             " at " + std::to_string(c.p[0]) + ", " + std::to_string(c.p[1]) +
                             ", " + std::to_string(c.p[2]);
    EXPECT_GE(reach, grid.provable) << what;
    EXPECT_LE(reach, grid.whole_reach) << what;
    EXPECT_GT(grid.whole_reach, 2.0 * kNoNeighbour) << what;
    if (c.nearest_face > 0.0) {
      EXPECT_LT(reach, c.nearest_face) << what;
      EXPECT_GT(reach, c.nearest_face * (1.0 - 1.0e-11)) << what;
    } else {
      EXPECT_EQ(reach, grid.whole_reach) << what;
    }
  }
}

// The reach proven for every atom searched from is the width, just short of it.
TEST(SearchGrid, ProvableReachOfTheWholeBoxIsTheWidth) {
  for (const double width : {0.5, 5.0, 99.0}) {
    const Grid grid = grid_around(-20.0, 30.0, width);
    EXPECT_LT(grid.provable, width) << width;
    EXPECT_GT(grid.provable, width * (1.0 - 1.0e-11)) << width;
  }
}

}  // namespace
}  // namespace lf::internal

// The cell step: lengths to bohr, angles to radians and the three cell vectors, bit for bit.
// The expected bit patterns were computed separately, with the same 64-bit library functions
// and the same order of operations, outside this program.
#include "core/header/cell_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "support/phase_runner.hpp"

namespace lf {
namespace {

struct CellRun {
  std::unique_ptr<RunRecord> record = std::make_unique<RunRecord>();
  std::string output;
};

CellRun cell_step_with(double a, double b, double c, double alpha, double beta, double gamma,
                       bool lengths, bool angles) {
  CellRun r;
  RunRecord& record = *r.record;
  record.cell_a = a;
  record.cell_b = b;
  record.cell_c = c;
  record.alpha = alpha;
  record.beta = beta;
  record.gamma = gamma;
  record.lengths_found = lengths;
  record.angles_found = angles;
  for (auto& row : record.cell_vectors)
    for (double& v : row) v = 7.0;  // anything the step does not set shows
  auto ran = testing_phase::run_phase(record, "", [](Conversion& run) { cell_step(run); });
  EXPECT_FALSE(ran.ended);
  r.output = ran.output;
  return r;
}

// Compares the bits, so that a stray rounding or a reordered product shows.
void expect_vectors(const RunRecord& record, const double (&expected)[3][3]) {
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 3; ++r) {
      double got = record.cell_vectors[r][k];
      double want = expected[k][r];
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << "vector " << k + 1 << " component " << r + 1;
      } else {
        EXPECT_EQ(std::signbit(got), std::signbit(want));
        EXPECT_EQ(got, want) << std::hexfloat << "vector " << k + 1 << " component " << r + 1
                             << ": " << got << " instead of " << want;
      }
    }
}

TEST(CellStep, RightAnglesGiveTinyCosinesNotZeros) {
  CellRun r = cell_step_with(1, 2, 3, 90, 90, 90, true, true);
  EXPECT_EQ(r.output, "$abc   1.00000   2.00000   3.00000  90.00000  90.00000  90.00000\n");
  const double expected[3][3] = {
      {0x1.e3c5240269bd5p+0, 0.0, 0.0},
      {0x1.0ad08b4a656fdp-52, 0x1.e3c5240269bd5p+1, 0.0},
      {0x1.9038d0ef9827cp-52, 0x1.9038d0ef9827cp-52, 0x1.6ad3db01cf4e0p+2},
  };
  const RunRecord& record = *r.record;
  expect_vectors(record, expected);
  EXPECT_EQ(record.cell_vectors[2][2], record.cell_c);  // z of vector 3 is the length itself
  EXPECT_EQ(record.cell_a, 1.0 / 0.529177);             // divided, not multiplied by a reciprocal
  EXPECT_EQ(record.gamma, 90 * 0.017453292519943295);
  EXPECT_TRUE(record.cell_found);
}

TEST(CellStep, HexagonalAndTriclinicCells) {
  {
    CellRun r = cell_step_with(3.1, 3.1, 5.05, 90, 90, 120, true, true);
    EXPECT_EQ(r.output, "$abc   3.10000   3.10000   5.05000  90.00000  90.00000 120.00000\n");
    const double expected[3][3] = {
        {0x1.76ebfbe84525fp+2, 0.0, 0.0},
        {-0x1.76ebfbe84525cp+1, 0x1.44b11aba9d346p+2, 0.0},
        {0x1.50da7ca78676cp-51, 0x1.23b941a11f074p-50, 0x1.31613ebb1f8c5p+3},
    };
    expect_vectors(*r.record, expected);
    // The cosine of 120 degrees is computed, so vector 2 is not exactly half of b back.
    EXPECT_NE(r.record->cell_vectors[0][1], -r.record->cell_b / 2);
  }
  {
    CellRun r = cell_step_with(5.4321, 6.789, 7.25, 101.23, 95.6, 110.05, true, true);
    EXPECT_EQ(r.output, "$abc   5.43210   6.78900   7.25000 101.23000  95.60000 110.05000\n");
    const double expected[3][3] = {
        {0x1.487c6608ebf3cp+3, 0.0, 0.0},
        {-0x1.197fa9e24a741p+2, 0x1.81a87c895434ap+3, 0.0},
        {-0x1.564177b5996e7p+0, -0x1.aa02ea3e47c57p+1, 0x1.a7205f14d2636p+3},
    };
    expect_vectors(*r.record, expected);
  }
}

TEST(CellStep, DegenerateAnglesGiveInfinityAndNotANumber) {
  CellRun r = cell_step_with(1, 1, 1, 60, 90, 0, true, true);
  EXPECT_EQ(r.output, "$abc   1.00000   1.00000   1.00000  60.00000  90.00000   0.00000\n");
  const double expected[3][3] = {
      {0x1.e3c5240269bd5p+0, 0.0, 0.0},
      {0x1.e3c5240269bd5p+0, 0.0, 0.0},
      {0x1.0ad08b4a656fdp-53, INFINITY, NAN},
  };
  expect_vectors(*r.record, expected);
  EXPECT_TRUE(r.record->cell_found);
}

TEST(CellStep, LengthsWithoutAnglesGiveAnOrthogonalCell) {
  CellRun r = cell_step_with(1, 2, 3, 33, 44, 55, true, false);
  EXPECT_EQ(r.output, "");
  const double expected[3][3] = {
      {0x1.e3c5240269bd5p+0, 0.0, 0.0},
      {0.0, 0x1.e3c5240269bd5p+1, 0.0},
      {0.0, 0.0, 0x1.6ad3db01cf4e0p+2},
  };
  expect_vectors(*r.record, expected);
  EXPECT_EQ(r.record->alpha, 33.0);  // the angles are not touched
  EXPECT_EQ(r.record->beta, 44.0);
  EXPECT_EQ(r.record->gamma, 55.0);
  EXPECT_TRUE(r.record->cell_found);
}

TEST(CellStep, NoLengthsLeavesEverythingForLater) {
  for (bool angles : {false, true}) {
    CellRun r = cell_step_with(1, 2, 3, 90, 90, 90, false, angles);
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(r.record->cell_found);
    EXPECT_EQ(r.record->cell_a, 1.0);
    EXPECT_EQ(r.record->alpha, 90.0);
    EXPECT_EQ(r.record->cell_vectors[1][2], 7.0);
  }
}

}  // namespace
}  // namespace lf

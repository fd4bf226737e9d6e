/*
 * Turns the cell parameters into three vectors in bohr, where cell_vectors[r][k] is component r of
 * vector k. The lengths and angles are converted in place in the record, so a second call on the
 * same values would scale them again.
 */
#include "core/header/cell_geometry.hpp"

#include <cmath>

namespace lf {
namespace {

constexpr auto kAbcLine = layout<"(a,6f10.5)">;

void lengths_to_bohr(RunRecord& record) {
  record.cell_a = record.cell_a / kBohr;
  record.cell_b = record.cell_b / kBohr;
  record.cell_c = record.cell_c / kBohr;
}

void build_orthogonal_cell(RunRecord& record) {
  lengths_to_bohr(record);
  for (auto& row : record.cell_vectors)
    for (double& v : row) v = 0.0;
  record.cell_vectors[0][0] = record.cell_a;
  record.cell_vectors[1][1] = record.cell_b;
  record.cell_vectors[2][2] = record.cell_c;
  record.cell_found = true;
}

}  // namespace

void build_cell_from_parameters(Conversion& run) {
  RunRecord& record = run.record;
  // Written before the conversions below, so the line shows the values as read: 90, not 1.5708.
  run.emit(kAbcLine, "$abc", record.cell_a, record.cell_b, record.cell_c, record.alpha, record.beta,
           record.gamma);
  lengths_to_bohr(record);
  record.alpha = record.alpha * kDegToRad;
  record.beta = record.beta * kDegToRad;
  record.gamma = record.gamma * kDegToRad;
  double(&v)[3][3] = record.cell_vectors;
  v[0][0] = record.cell_a;
  v[1][0] = 0.0;
  v[2][0] = 0.0;
  // The second vector stays in the xy plane: length 10 and gamma 120 degrees give (-5, 8.66, 0).
  v[0][1] = std::cos(record.gamma) * record.cell_b;
  v[1][1] = std::sin(record.gamma) * record.cell_b;
  v[2][1] = 0.0;
  double x = std::cos(record.beta) * record.cell_c;
  double cosines = std::cos(record.beta) * std::cos(record.gamma);
  // Solves x*cos(gamma) + y*sin(gamma) = c*cos(alpha), which sets the angle between the second and
  // third vectors.
  double y = ((std::cos(record.alpha) - cosines) * record.cell_c) / std::sin(record.gamma);
  v[0][2] = x;
  v[1][2] = y;
  // The rest of the length c goes to z; with three right angles that is practically all of it.
  v[2][2] = std::sqrt((record.cell_c * record.cell_c - x * x) - y * y);
  record.cell_found = true;
}

void cell_step(Conversion& run) {
  if (!run.record.lengths_found) return;
  if (run.record.angles_found) return build_cell_from_parameters(run);
  build_orthogonal_cell(run.record);
}

}  // namespace lf

/*
 * Turns the cell lengths and angles in the conversion state into cell vectors in bohr and marks
 * the cell as found. Lengths with angles take the general construction, lengths alone a
 * right-angled cell, and without lengths the state stays as it is.
 */
#include "header/cell_geometry.hpp"

#include <cmath>

namespace lf {
namespace {

constexpr auto kAbcLine = layout<"(a,6f10.5)">;

void lengths_to_bohr(ConversionState& s) {
  s.cell_a = s.cell_a / kBohr;
  s.cell_b = s.cell_b / kBohr;
  s.cell_c = s.cell_c / kBohr;
}

void build_orthogonal_cell(ConversionState& s) {
  lengths_to_bohr(s);
  for (auto& row : s.cell_vectors)
    for (double& v : row) v = 0.0;
  s.cell_vectors[0][0] = s.cell_a;
  s.cell_vectors[1][1] = s.cell_b;
  s.cell_vectors[2][2] = s.cell_c;
  s.cell_found = true;
}

}  // namespace

void build_cell_from_parameters(Conversion& run) {
  ConversionState& s = run.state;
  // Written first, because the steps below overwrite the lengths with bohr and the angles with
  // radians.
  run.emit(kAbcLine, "$abc", s.cell_a, s.cell_b, s.cell_c, s.alpha, s.beta, s.gamma);
  lengths_to_bohr(s);
  s.alpha = s.alpha * kDegToRad;
  s.beta = s.beta * kDegToRad;
  s.gamma = s.gamma * kDegToRad;
  // The second index picks the vector, the first its component: a lies along x, b in the xy plane.
  double(&v)[3][3] = s.cell_vectors;
  v[0][0] = s.cell_a;
  v[1][0] = 0.0;
  v[2][0] = 0.0;
  v[0][1] = std::cos(s.gamma) * s.cell_b;
  v[1][1] = std::sin(s.gamma) * s.cell_b;
  v[2][1] = 0.0;
  double x = std::cos(s.beta) * s.cell_c;
  double cosines = std::cos(s.beta) * std::cos(s.gamma);
  double y = ((std::cos(s.alpha) - cosines) * s.cell_c) / std::sin(s.gamma);
  v[0][2] = x;
  v[1][2] = y;
  // What x and y leave of c's length, so the third vector keeps that length.
  v[2][2] = std::sqrt((s.cell_c * s.cell_c - x * x) - y * y);
  s.cell_found = true;
}

void cell_step(Conversion& run) {
  if (!run.state.lengths_found) return;
  if (run.state.angles_found) return build_cell_from_parameters(run);
  build_orthogonal_cell(run.state);
}

}  // namespace lf

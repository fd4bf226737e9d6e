#include "cell/cell_filling.hpp"

#include "cell/neighbour_search.hpp"
#include "records/shared_layouts.hpp"
#include "run/nearest_integer.hpp"
#include "run/run_end.hpp"

namespace lf {
namespace {

constexpr auto kAtomLine = layout<"(a,3x,3f10.5,2i6,a)">;

constexpr double kSameAtom = 1.0e-8;

// Adds the translation first and then one product at a time; another order could round differently
// and change which positions match.
double apply_row(const SymmetryOp& op, int r, const std::array<double, 3>& xyz) {
  double v = op.m[r][3];
  v = v + xyz[0] * op.m[r][0];
  v = v + xyz[1] * op.m[r][1];
  v = v + xyz[2] * op.m[r][2];
  return v;
}

// Whether two positions are one atom: the squared distance of their difference reduced to the
// nearest lattice point, in cell units, is at most 1.0e-8. The nearest integer is taken in
// floating point, so no difference can overflow a conversion. The sum only grows term by term,
// so once one term exceeds the limit the sum will too, and the rest need not be formed.
bool same_atom(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  double q = 0.0;
  for (std::size_t r = 0; r < 3; ++r) {
    q = q + square_distance_to_integer(a[r] - b[r]);
    if (!(q <= kSameAtom)) return false;
  }
  return true;
}

bool is_duplicate(const ConversionState& s, int candidate, int first) {
  const auto& c = s.frac[static_cast<std::size_t>(candidate - 1)];
  for (int j = first; j < candidate; ++j)
    if (same_atom(c, s.frac[static_cast<std::size_t>(j - 1)])) return true;
  return false;
}

}  // namespace

// 2.5 becomes 0.5 and -1.25 becomes 0.75, but 3.5 stops at 1.5. A tiny negative such as -1e-20
// rounds to exactly 1.0.
double into_cell(double v) {
  if (v >= 1.0) v = v - 1.0;
  if (v >= 1.0) v = v - 1.0;
  if (v < 0.0) v = v + 1.0;
  if (v < 0.0) v = v + 1.0;
  return v;
}

void fill_cell(Conversion& run) {
  ConversionState& s = run.state;
  run.emit(kOneText, "all fractional coordinates constructed:");
  s.natoms = 0;
  for (std::int32_t site = 1; site <= s.nsites; ++site) {
    const auto& xyz = s.coor[static_cast<std::size_t>(site - 1)];
    const std::int32_t first = s.natoms + 1;
    for (std::int32_t k = 1; k <= s.nops; ++k) {
      const std::int32_t n = s.natoms + 1;
      if (n > kMaxAtoms) stop_with_text("too many atoms");
      auto& f = s.frac[static_cast<std::size_t>(n - 1)];
      const SymmetryOp& op = s.ops[static_cast<std::size_t>(k - 1)];
      for (int r = 0; r < 3; ++r) f[static_cast<std::size_t>(r)] = into_cell(apply_row(op, r, xyz));
      if (is_duplicate(s, n, first)) continue;
      s.natoms = n;
      s.atom_symbol[static_cast<std::size_t>(n - 1)] =
          s.site_symbol[static_cast<std::size_t>(site - 1)];
      run.emit(kAtomLine, s.atom_symbol[static_cast<std::size_t>(n - 1)].view(), f[0], f[1], f[2],
               n, site, "  ck_c");
    }
  }
}

std::array<double, 3> cartesian(const double (&v)[3][3], const std::array<double, 3>& f) {
  std::array<double, 3> c;
  for (int r = 0; r < 3; ++r)
    c[static_cast<std::size_t>(r)] = ((0.0 + f[0] * v[r][0]) + f[1] * v[r][1]) + f[2] * v[r][2];
  return c;
}

void measure_cell_atoms(ConversionState& s) {
  for (std::int32_t n = 0; n < s.natoms; ++n) {
    s.cart[static_cast<std::size_t>(n)] =
        cartesian(s.cell_vectors, s.frac[static_cast<std::size_t>(n)]);
    s.iwarn[static_cast<std::size_t>(n)] = 0;
    s.hs[static_cast<std::size_t>(n)] = 0.0;
  }
  const auto count = static_cast<std::size_t>(s.natoms);
  nearest_non_hydrogen({s.cell_vectors, {s.cart.data(), count}, {s.atom_symbol.data(), count}},
                       {s.hd.data(), count}, s.scratch);
}

}  // namespace lf

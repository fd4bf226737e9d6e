#include "core/cell/cell_filling.hpp"

#include "core/basics/plain_build.hpp"
#include "core/basics/table_index.hpp"
#include "core/cell/internal/kept_positions.hpp"
#include "core/cell/same_atom.hpp"
#include "core/neighbours/neighbour_search.hpp"
#include "core/run/run_end.hpp"
#include "core/text_out/shared_layouts.hpp"

namespace lf {
namespace {

constexpr auto kAtomLine = layout<"(a,3x,3f10.5,2i6,a)">;

// From this many operations on, a site's kept positions are found through their index; below
// it, testing each kept position in turn is cheaper than filing them. A plain build fills every
// cell by its plain reference (core/basics/plain_build.hpp).
constexpr std::int32_t kIndexFromOps = 16;

double apply_row(const SymmetryOp& op, int r, const std::array<double, 3>& xyz) {
  double v = op.m[r][3];
  v = v + xyz[0] * op.m[r][0];
  v = v + xyz[1] * op.m[r][1];
  v = v + xyz[2] * op.m[r][2];
  return v;
}

bool matches_any(const Position& p, const Position* kept, int count) {
  for (int j = 0; j < count; ++j)
    if (same_atom(p, kept[j])) return true;
  return false;
}

}  // namespace

double into_cell(double v) {
  if (v >= 1.0) v = v - 1.0;
  if (v >= 1.0) v = v - 1.0;
  if (v < 0.0) v = v + 1.0;
  if (v < 0.0) v = v + 1.0;
  return v;
}

namespace {

// The image of a site under an operation, brought into the cell.
void place_image(const SymmetryOp& op, const Position& xyz, Position& f) {
  for (int r = 0; r < 3; ++r) f[at(r)] = into_cell(apply_row(op, r, xyz));
}

// Each site's images in turn, kept unless `kept_already(image, kept, count)` finds the same atom
// among the `count` positions kept for the site so far; `keep(image)` hears of each one kept, and
// `start_site()` of each new site.
template <class KeptAlready, class Keep, class StartSite>
FilledCell fill_each_site(const CellSites& in, const CellAtomTables& out,
                          KeptAlready&& kept_already, Keep&& keep, StartSite&& start_site) {
  const auto capacity = static_cast<std::int32_t>(out.frac.size());
  Position* const frac = out.frac.data();
  std::int32_t atoms = 0;
  for (std::size_t site = 0; site < in.sites.size(); ++site) {
    // A copy: the images written to the atom table cannot then be taken to change it.
    const Position xyz = in.sites[site];
    const std::int32_t first = atoms;
    start_site();
    for (const SymmetryOp& op : in.operations) {
      if (atoms >= capacity) return {atoms, false, site};
      Position& f = frac[atoms];
      place_image(op, xyz, f);
      // The first image of a site has nothing to be the same atom as.
      if (atoms != first && kept_already(f, frac + first, atoms - first)) continue;
      keep(f);
      out.site[at(atoms)] = static_cast<std::int32_t>(site + 1);
      ++atoms;
    }
  }
  return {atoms, true, in.sites.size()};
}

// One operation: each site has one image, which is always kept. The operation is copied, so
// that writing the images cannot be taken to change it and it stays in registers.
FilledCell fill_by_one_operation(const SymmetryOp& operation, const CellSites& in,
                                 const CellAtomTables& out) {
  const SymmetryOp op = operation;
  const std::size_t capacity = out.frac.size();
  for (std::size_t site = 0; site < in.sites.size(); ++site) {
    if (site >= capacity) return {static_cast<std::int32_t>(site), false, site};
    const Position xyz = in.sites[site];
    place_image(op, xyz, out.frac[site]);
    out.site[site] = static_cast<std::int32_t>(site + 1);
  }
  return {static_cast<std::int32_t>(in.sites.size()), true, in.sites.size()};
}

}  // namespace

FilledCell fill_cell_atoms(const CellSites& in, const CellAtomTables& out) {
  const auto nops = static_cast<std::int32_t>(in.operations.size());
  if (kPlainBuild) return fill_cell_atoms_plainly(in, out);
  if (nops == 1) return fill_by_one_operation(in.operations[0], in, out);
  if (nops < kIndexFromOps || nops > internal::KeptPositions::kCapacity)
    return fill_cell_atoms_plainly(in, out);
  internal::KeptPositions index;
  return fill_each_site(
      in, out,
      [&index](const Position& p, const Position* kept, int) {
        return index.holds_same_atom(p, kept);
      },
      [&index](const Position& p) { index.add(p); }, [&index] { index.clear(); });
}

FilledCell fill_cell_atoms_plainly(const CellSites& in, const CellAtomTables& out) {
  return fill_each_site(
      in, out, matches_any, [](const Position&) {}, [] {});
}

void fill_cell(Conversion& run) {
  RunRecord& record = run.record;
  run.emit(kOneText, "all fractional coordinates constructed:");
  const auto nops = static_cast<std::size_t>(record.nops);
  const auto nsites = static_cast<std::size_t>(record.nsites);
  const FilledCell filled = fill_cell_atoms(
      {{record.ops.data(), nops}, {record.coor.data(), nsites}}, {record.frac, record.atom_site});
  record.natoms = filled.atoms;
  for (std::int32_t n = 1; n <= filled.atoms; ++n) {
    const auto& f = record.frac[at(n - 1)];
    const std::int32_t site = record.atom_site[at(n - 1)];
    record.atom_symbol[at(n - 1)] = record.site_symbol[at(site - 1)];
    run.emit(kAtomLine, record.atom_symbol[at(n - 1)].view(), f[0], f[1], f[2], n, site, "  ck_c");
  }
  if (!filled.complete) stop_with_text(StopReason::kTooManyAtoms);
}

std::array<double, 3> cartesian(const double (&v)[3][3], const std::array<double, 3>& f) {
  std::array<double, 3> c;
  for (int r = 0; r < 3; ++r) c[at(r)] = ((0.0 + f[0] * v[r][0]) + f[1] * v[r][1]) + f[2] * v[r][2];
  return c;
}

void place_cell_atoms(RunRecord& record) {
  for (std::int32_t n = 0; n < record.natoms; ++n) {
    record.cart[at(n)] = cartesian(record.cell_vectors, record.frac[at(n)]);
  }
}

void measure_cell_atoms(RunRecord& record) {
  place_cell_atoms(record);
  record.nearest_measured = true;
  const auto count = static_cast<std::size_t>(record.natoms);
  nearest_non_hydrogen(
      {record.cell_vectors, {record.cart.data(), count}, {record.atom_symbol.data(), count}},
      {record.hd.data(), count}, record.scratch);
}

}  // namespace lf

// Speed of the neighbour search and of whole conversions, on generated structures of a given
// number of cell atoms: a monoclinic cell with the four operations of P2_1/c, a quarter as many
// sites at random positions, about 15 cubic angstrom per atom and a third of the atoms hydrogen.
//
// The timed loops take a few such structures in turn: repeating one small structure again and
// again lets the processor learn its branches and makes a search look faster than it is.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/cell/cell_filling.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/neighbours/neighbour_search.hpp"
#include "core/run/run_record.hpp"
#include "core/run/scratch.hpp"
#include "core/text_out/writer.hpp"

namespace {

constexpr int kOps = 4;
const char* const kOpTexts[kOps] = {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"};
// Rows of each operation: coefficients of x, y, z and the translation.
constexpr double kOpMatrices[kOps][3][4] = {
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
    {{-1, 0, 0, 0}, {0, 1, 0, 0.5}, {0, 0, -1, 0.5}},
    {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}},
    {{1, 0, 0, 0}, {0, -1, 0, 0.5}, {0, 0, 1, 0.5}},
};
const char* const kElements[] = {"C", "H", "O", "H", "N", "C", "H", "Fe", "C"};
constexpr double kBeta = 101.5;
constexpr int kVariants = 4;

struct Structure {
  double a, b, c;                         // angstrom
  std::vector<std::string> symbols;       // per site
  std::vector<std::int32_t> coordinates;  // per site, x y z in hundred-thousandths
};

Structure make_structure(int atoms, int variant) {
  Structure s;
  const double volume = 15.0 * atoms;
  s.a = std::cbrt(volume / (1.1 * 0.9 * std::sin(kBeta * lf::kDegToRad)));
  s.b = 1.1 * s.a;
  s.c = 0.9 * s.a;
  std::mt19937_64 rng(20220221 + static_cast<std::uint64_t>(variant));
  for (int i = 0; i < atoms / kOps; ++i) {
    s.symbols.emplace_back(kElements[static_cast<std::size_t>(i) % std::size(kElements)]);
    for (int r = 0; r < 3; ++r) s.coordinates.push_back(static_cast<std::int32_t>(rng() % 100000));
  }
  return s;
}

std::string cif_text(const Structure& s) {
  std::string text = "data_bench\n";
  char line[128];
  const double lengths[3] = {s.a, s.b, s.c};
  const char* const length_tags[3] = {"_cell_length_a", "_cell_length_b", "_cell_length_c"};
  for (int k = 0; k < 3; ++k) {
    std::snprintf(line, sizeof line, "%-16s%.4f(3)\n", length_tags[k], lengths[k]);
    text += line;
  }
  std::snprintf(line, sizeof line,
                "_cell_angle_alpha 90\n_cell_angle_beta  %.2f(2)\n_cell_angle_gamma 90\n", kBeta);
  text += line;
  text += "_symmetry_equiv_pos_as_xyz\n";
  for (const char* op : kOpTexts) text += std::string("'") + op + "'\n";
  text +=
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
      "_atom_site_occupancy\n";
  for (std::size_t i = 0; i < s.symbols.size(); ++i) {
    const auto* c = &s.coordinates[3 * i];
    std::snprintf(line, sizeof line, "%s%zu %s 0.%05d(3) 0.%05d(4) 0.%05d(3) 0.0213(9) 1\n",
                  s.symbols[i].c_str(), i + 1, s.symbols[i].c_str(), c[0], c[1], c[2]);
    text += line;
  }
  return text;
}

// What the neighbour search reads, and the distances it writes.
struct Cell {
  double vectors[3][3] = {};
  std::vector<lf::FixedText<2>> symbols;
  std::vector<std::array<double, 3>> cart;
  std::vector<double> distance;
  lf::Scratch scratch;

  lf::CellAtoms atoms() const { return {vectors, cart, symbols}; }
};

// The cell atoms of the structure with their Cartesian coordinates, computed the way the cell
// filling and the measuring step compute them: the same atoms a conversion of its file finds, up
// to the rounding of the written cell lengths.
std::unique_ptr<Cell> cell_atoms(const Structure& st) {
  auto s = std::make_unique<Cell>();
  const double a = st.a / lf::kBohr, b = st.b / lf::kBohr, c = st.c / lf::kBohr;
  const double beta = kBeta * lf::kDegToRad, right = 90.0 * lf::kDegToRad;
  auto& v = s->vectors;
  v[0][0] = a;
  v[0][1] = std::cos(right) * b;
  v[1][1] = std::sin(right) * b;
  v[0][2] = std::cos(beta) * c;
  v[1][2] = ((std::cos(right) - std::cos(beta) * std::cos(right)) * c) / std::sin(right);
  v[2][2] = std::sqrt((c * c - v[0][2] * v[0][2]) - v[1][2] * v[1][2]);
  for (std::size_t i = 0; i < st.symbols.size(); ++i)
    for (const auto& op : kOpMatrices) {
      s->symbols.emplace_back(st.symbols[i]);
      std::array<double, 3> frac;
      for (int r = 0; r < 3; ++r) {
        double x = op[r][3];
        for (int k = 0; k < 3; ++k) x = x + st.coordinates[3 * i + k] / 100000.0 * op[r][k];
        frac[static_cast<std::size_t>(r)] = lf::into_cell(x);
      }
      s->cart.push_back(lf::cartesian(v, frac));
    }
  s->distance.resize(s->cart.size());
  return s;
}

void BM_FastSearch(benchmark::State& state) {
  std::unique_ptr<Cell> cells[kVariants];
  for (int v = 0; v < kVariants; ++v)
    cells[v] = cell_atoms(make_structure(static_cast<int>(state.range(0)), v));
  int next = 0;
  for (auto _ : state) {
    Cell& s = *cells[next++ % kVariants];
    lf::internal::nearest_non_hydrogen_quickly(s.atoms(), s.distance, s.scratch);
    benchmark::DoNotOptimize(s.distance.data());
  }
  state.counters["atoms"] = static_cast<double>(cells[0]->cart.size());
}

void BM_ExhaustiveSearch(benchmark::State& state) {
  auto s = cell_atoms(make_structure(static_cast<int>(state.range(0)), 0));
  for (auto _ : state) {
    lf::nearest_non_hydrogen_exhaustive(s->atoms(), s->distance);
    benchmark::DoNotOptimize(s->distance.data());
  }
  state.counters["atoms"] = static_cast<double>(s->cart.size());
}

void BM_WholeConversion(benchmark::State& state) {
  std::string texts[kVariants];
  for (int v = 0; v < kVariants; ++v) {
    texts[v] = cif_text(make_structure(static_cast<int>(state.range(0)), v));
    lf::StringSink check;
    lf::convert_bytes(texts[v], false, check);
    std::int64_t atoms = 0;
    for (std::size_t at = check.text.find("ck_c\n"); at != std::string::npos;
         at = check.text.find("ck_c\n", at + 1))
      ++atoms;
    if (atoms != state.range(0)) state.SkipWithError("wrong atom count");
  }
  lf::NullSink sink;
  int next = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(lf::convert_bytes(texts[next++ % kVariants], false, sink));
  state.counters["atoms"] = static_cast<double>(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts[0].size()));
}

BENCHMARK(BM_FastSearch)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeConversion)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExhaustiveSearch)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

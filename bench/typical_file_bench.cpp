// A whole conversion of a typical small file (a perovskite: 8 operations, 4 sites, 20 cell
// atoms) in a warm process, on one run record kept from conversion to conversion, as a program
// converting many files would run it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/conversion/latticefiller.hpp"

namespace {

const std::string kTypicalFile = LATTICEFILLER_BENCH_DATA "/catio3.cif";

// From the file: opening, reading and closing it are part of the conversion.
void BM_TypicalFile(benchmark::State& state) {
  auto record = std::make_unique<lf::RunRecord>();
  lf::NullSink sink;
  for (auto _ : state) {
    lf::RunOutcome outcome = lf::convert_file(kTypicalFile, false, sink, *record);
    if (outcome.atoms != 20) state.SkipWithError("the typical file did not convert");
    benchmark::DoNotOptimize(outcome);
  }
}

// From bytes already in memory: the conversion alone.
void BM_TypicalFileInMemory(benchmark::State& state) {
  std::ifstream in(kTypicalFile, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (text.empty()) state.SkipWithError("no typical file");
  auto record = std::make_unique<lf::RunRecord>();
  lf::NullSink sink;
  for (auto _ : state) benchmark::DoNotOptimize(lf::convert_bytes(text, false, sink, *record));
}

}  // namespace

BENCHMARK(BM_TypicalFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalFileInMemory)->Unit(benchmark::kMicrosecond);

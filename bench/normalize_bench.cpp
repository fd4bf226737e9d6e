// Speed of latticefiller-normalize over the real files: every file of the collection, held in
// memory, normalized in turn (full reading by gemmi, every structure written in the plain form
// or refused). The rate is in files a second (items_per_second), on one core.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "normalize/normalize.hpp"
#include "real_files.hpp"

namespace {

void BM_NormalizeRealFiles(benchmark::State& state) {
  const std::vector<std::string>& files = real_files();
  if (files.empty()) return state.SkipWithError("no real files");
  for (auto _ : state)
    for (const std::string& bytes : files) {
      auto results = lf::normalize::normalize_file(bytes, std::nullopt);
      benchmark::DoNotOptimize(results.data());
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(BM_NormalizeRealFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

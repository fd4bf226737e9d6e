// Speed of latticefiller-check over the real files: every file of the collection, held in
// memory, checked in turn (conversion, full reading, comparison); and each of the two readings
// alone, to show where the time goes. The rate is in files a second (items_per_second).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "check/check_conversion.hpp"
#include "check/full_reading.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"
#include "real_files.hpp"

namespace {

void BM_CheckRealFiles(benchmark::State& state) {
  const auto& files = real_files();
  if (files.empty()) return state.SkipWithError("no real files");
  lf::check::CheckWorkspace space;
  lf::check::FileCheck check;
  for (auto _ : state)
    for (const std::string& bytes : files) {
      lf::check::check_conversion(bytes, space, check);
      benchmark::DoNotOptimize(check.differences.data());
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(BM_CheckRealFiles)->Unit(benchmark::kMillisecond);

void BM_ConversionOfRealFiles(benchmark::State& state) {
  const auto& files = real_files();
  if (files.empty()) return state.SkipWithError("no real files");
  auto record = std::make_unique<lf::RunRecord>();
  lf::NullSink discarded;
  for (auto _ : state)
    for (const std::string& bytes : files)
      benchmark::DoNotOptimize(lf::convert_bytes(bytes, false, discarded, *record).atoms);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(BM_ConversionOfRealFiles)->Unit(benchmark::kMillisecond);

void BM_FullReadingOfRealFiles(benchmark::State& state) {
  const auto& files = real_files();
  if (files.empty()) return state.SkipWithError("no real files");
  lf::check::FullReading reading;
  for (auto _ : state)
    for (const std::string& bytes : files) {
      lf::check::read_in_full(bytes, std::nullopt, "bench", reading);
      benchmark::DoNotOptimize(reading.sites.data());
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(BM_FullReadingOfRealFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

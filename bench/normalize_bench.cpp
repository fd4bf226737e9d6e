// Speed of latticefiller-normalize over the real files: every file of the collection, held in
// memory, normalized in turn (full reading by gemmi, every structure written in the plain form
// or refused). The rate is in files a second (items_per_second), on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "normalize/normalize.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> read_real_files() {
  std::vector<fs::path> paths;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(LATTICEFILLER_REAL_FILES_DIR, error))
    if (entry.path().extension() == ".cif") paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> contents;
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    contents.push_back(text.str());
  }
  return contents;
}

void BM_NormalizeRealFiles(benchmark::State& state) {
  static const std::vector<std::string> files = read_real_files();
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

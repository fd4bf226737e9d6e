#pragma once
// The real files of the repository (LATTICEFILLER_REAL_FILES_DIR), read into memory once, in
// the order of their names, for the benchmarks that run over the whole collection.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline const std::vector<std::string>& real_files() {
  static const std::vector<std::string> files = [] {
    namespace fs = std::filesystem;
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
  }();
  return files;
}

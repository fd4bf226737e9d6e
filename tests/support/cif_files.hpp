#pragma once
// The names of the CIF files of one folder, in sorted order: the real files and the check's
// cases are each a folder of them.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace lf::testing_files {

// File names (with their extension) of the folder's `.cif` files; empty when the folder is
// missing, which each caller reports as a failure.
inline std::vector<std::string> cif_file_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".cif") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lf::testing_files

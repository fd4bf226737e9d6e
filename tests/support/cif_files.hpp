#pragma once
// The names of the CIF files of one folder, in sorted order: the real files and the check's
// cases are each a folder of them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The whole of a file's bytes; empty when it cannot be read, with `read` false.
inline std::string file_bytes(const std::filesystem::path& path, bool& read) {
  std::ifstream in(path, std::ios::binary);
  read = static_cast<bool>(in);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  read = read && !in.bad();
  return bytes;
}

}  // namespace lf::testing_files

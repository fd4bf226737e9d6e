/*
 * Turns the names a user gives into one flat list of paths to check. `checked_inputs` looks at
 * each name in turn: a folder goes to `search`, which calls itself for subfolders and appends to
 * the same vector, and anything else is appended untouched. A last pass drops repeated paths, so
 * results keep the order of the names given. `read_path_list` stands apart and only turns a stream
 * into such names.
 */
#include "check/input_list.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace lf::check {
namespace {

bool has_cif_extension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".cif";
}

std::string joined(const std::string& folder, const char* name) {
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// Adds the CIF files below `folder`, sorted; a folder that cannot be read is an input with its
// reason.
void search(const std::string& folder, std::vector<CheckedInput>& found) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    found.push_back({folder, std::string("the folder cannot be read: ") + std::strerror(errno)});
    return;
  }
  std::vector<std::string> files, folders;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = joined(folder, entry->d_name);
    struct stat about;
    // `lstat` does not follow links, so a link to a folder is not entered and a loop of links
    // cannot make the recursion endless. An entry whose status cannot be read is passed over
    // without a word.
    if (::lstat(path.c_str(), &about) != 0) continue;
    if (S_ISDIR(about.st_mode)) {
      if (name[0] != '.') folders.push_back(path);
    } else if (has_cif_extension(name)) {
      files.push_back(path);  // links to files are checked; what they lead to is judged then
    }
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  // Files and folders in one sorted order, as a listing shows them.
  std::vector<std::pair<std::string, bool>> all;
  for (std::string& f : files) all.emplace_back(std::move(f), false);
  for (std::string& f : folders) all.emplace_back(std::move(f), true);
  // A folder sorts by its own path, not by those of its contents: `d/a` comes before `d/a.cif`, so
  // `d/a/z.cif` is listed first although '.' sorts before '/'.
  std::sort(all.begin(), all.end());
  for (const auto& [path, is_folder] : all) {
    if (is_folder)
      search(path, found);
    else
      found.push_back({path, ""});
  }
}

}  // namespace

std::vector<CheckedInput> checked_inputs(const std::vector<std::string>& named) {
  std::vector<CheckedInput> found;
  for (const std::string& path : named) {
    struct stat about;
    // `stat` follows links, so a link to a folder is searched when it is named directly, unlike
    // one met inside `search`.
    if (!path.empty() && ::stat(path.c_str(), &about) == 0 && S_ISDIR(about.st_mode))
      search(path, found);
    else
      found.push_back({path, ""});
  }
  // Paths are compared as text: `a.cif` and `./a.cif` both stay.
  std::unordered_set<std::string> seen;
  std::vector<CheckedInput> once;
  for (CheckedInput& input : found)
    if (seen.insert(input.path).second) once.push_back(std::move(input));
  return once;
}

std::vector<std::string> read_path_list(std::istream& list) {
  std::vector<std::string> paths;
  for (std::string line; std::getline(list, line);) {
    // The carriage return goes before the test for emptiness, so a line holding nothing else is
    // dropped too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line);
  }
  return paths;
}

}  // namespace lf::check

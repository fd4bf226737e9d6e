/*
 * Turns the paths a user names into one sorted list of inputs without duplicates. InputFinder
 * takes each named path in turn, walks folders recursively and collects both files and problems in
 * found_; take then sorts and thins the list once. A problem becomes an entry of its own and does
 * not end the search. Files and folders are recognised by device and inode, so that links and
 * repeated names do not lead to double work.
 */
#include "pipeline/input_discovery.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/gzip_text.hpp"
#include "pipeline/input_file.hpp"

namespace lf::batch {
namespace {

// Gives the spelling tidy_path would give, so that a file found by walking and the same file named
// directly compare equal: "." and "a.cif" make "a.cif", "/" and "a.cif" make "/a.cif".
std::string join(const std::string& folder, const char* name) {
  if (folder == ".") return name;
  if (folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

class InputFinder {
 public:
  explicit InputFinder(bool follow_links) : follow_links_(follow_links) {}

  void add_named(const std::string& named) {
    const std::string path = tidy_path(named);
    struct stat st;
    // stat follows links, so a link the user names is followed whatever follow_links_ says.
    if (::stat(path.c_str(), &st) != 0)
      return add_problem(path, {open_problem(errno, path), errno});
    if (S_ISDIR(st.st_mode)) return walk(path);
    if (!S_ISREG(st.st_mode)) return add_problem(path, {not_regular(path)});
    if (!has_cif_extension(path)) return add_problem(path, {not_cif(path)});
    add_input(path, {st.st_dev, st.st_ino});
  }

  // Empties found_ into the result, so it is called once, after the last add_named.
  Discovery take() {
    auto by_path = [](const InputEntry& a, const InputEntry& b) { return a.path < b.path; };
    // Stable, so that among entries of the same path the one found first comes first and is the
    // one std::unique keeps.
    std::stable_sort(found_.inputs.begin(), found_.inputs.end(), by_path);
    auto same_path = [](const InputEntry& a, const InputEntry& b) { return a.path == b.path; };
    found_.inputs.erase(std::unique(found_.inputs.begin(), found_.inputs.end(), same_path),
                        found_.inputs.end());
    // A file under several names: the first name in order keeps it.
    FileIdentities seen;
    // Problem entries carry an empty identity and would pass for one and the same file, so they
    // are exempt. Of two hard links a.cif and b.cif, only a.cif stays.
    std::erase_if(found_.inputs, [&](const InputEntry& input) {
      return !input.problem && !seen.insert(input.file).second;
    });
    return std::move(found_);
  }

 private:
  static Failure cannot_read_folder(const std::string& folder, int error) {
    return {"Cannot read folder '" + folder + "': " + std::strerror(error), error};
  }

  static std::string not_cif(const std::string& path) {
    return "'" + path + "' is not a CIF file (the name does not end in .cif or .cif.gz)";
  }

  // input_files also keeps the identities of entries that take drops later.
  void add_input(const std::string& path, FileIdentity identity) {
    found_.inputs.push_back({path, std::nullopt, "", identity});
    found_.input_files.insert(identity);
  }

  void add_problem(const std::string& path, Failure problem) {
    found_.inputs.push_back({path, std::move(problem), "", {}});
  }

  // Searches a folder and the folders below it; a folder already searched is passed over, and
  // a link back to a folder being searched is reported.
  void walk(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return add_problem(folder, cannot_read_folder(folder, errno));
    struct stat here;
    ::fstat(::dirfd(dir), &here);
    const FileIdentity identity{here.st_dev, here.st_ino};
    // Tested before searched_, which holds the ancestors as well: the other way round, a loop
    // would be passed over without a report.
    if (std::find(ancestors_.begin(), ancestors_.end(), identity) != ancestors_.end()) {
      ::closedir(dir);
      return add_problem(
          folder,
          {"Symbolic link loop: '" + folder + "' leads back to a folder that contains it", ELOOP});
    }
    if (!searched_.insert(identity).second) {
      ::closedir(dir);
      return;
    }
    ancestors_.push_back(identity);
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call because visit may leave a value in it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      visit(dir, folder, *entry, here.st_dev);
      errno = 0;
    }
    // What was found before the error stays in the list, beside the problem.
    if (errno != 0) add_problem(folder, cannot_read_folder(folder, errno));
    ancestors_.pop_back();
    ::closedir(dir);
  }

  void visit(DIR* dir, const std::string& folder, const dirent& entry, dev_t device) {
    const char* name = entry.d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
    const bool cif = has_cif_extension(name);
    // A leading dot rules out folders only; a file such as .a.cif is still taken.
    const bool hidden = name[0] == '.';
    if (entry.d_type == DT_REG) {
      // The folder's device and the entry's inode make up the identity, which spares a stat for
      // each plain file.
      if (cif) add_input(join(folder, name), {device, entry.d_ino});
      return;
    }
    if (entry.d_type == DT_DIR) {
      if (!hidden) walk(join(folder, name));
      return;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
      if (cif) add_problem(join(folder, name), {not_regular(join(folder, name))});
      return;
    }
    // A symbolic link, or a file system that does not say: look at what the name is, then at
    // what it leads to.
    struct stat own;
    if (::fstatat(::dirfd(dir), name, &own, AT_SYMLINK_NOFOLLOW) != 0) return;
    const bool link = S_ISLNK(own.st_mode);
    struct stat st;
    if (::fstatat(::dirfd(dir), name, &st, 0) != 0) {
      // Saved at once, since building the strings below may change errno.
      const int error = errno;
      // A dangling link not named *.cif is of no concern; a link loop might have been a folder.
      if (cif || (error == ELOOP && follow_links_))
        add_problem(join(folder, name), {open_problem(error, join(folder, name)), error});
      return;
    }
    if (S_ISDIR(st.st_mode)) {
      // Only folders reached through a link depend on follow_links_; a real folder of unreported
      // type is walked regardless. Links to files are followed in either case.
      if (!hidden && (!link || follow_links_)) walk(join(folder, name));
      return;
    }
    if (!cif) return;
    if (!S_ISREG(st.st_mode))
      return add_problem(join(folder, name), {not_regular(join(folder, name))});
    // The identity is that of the link's target, so take can drop a link whose target is listed
    // too.
    add_input(join(folder, name), {st.st_dev, st.st_ino});
  }

  bool follow_links_;
  Discovery found_;
  // The folders open on the current path, outermost first; walk pushes and pops in pairs.
  std::vector<FileIdentity> ancestors_;
  // The folders searched so far, kept across the named paths.
  FileIdentities searched_;
};

}  // namespace

// Compares ASCII letters without regard to case or locale, after the gzip suffix is taken off:
// "A.CIF" passes, and so does the bare name ".cif".
bool has_cif_extension(std::string_view name) {
  name = files::without_gzip_suffix(name);
  if (name.size() < 4) return false;
  std::string_view tail = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return tail[0] == '.' && lower(tail[1]) == 'c' && lower(tail[2]) == 'i' && lower(tail[3]) == 'f';
}

// Works on the text alone: "./a//b/" becomes "a/b", while ".." is kept, since removing it could
// change the meaning where a link is involved. An empty path becomes ".".
std::string tidy_path(const std::string& path) {
  std::string tidy;
  if (!path.empty() && path.front() == '/') tidy = "/";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (!part.empty() && part != ".") {
      if (!tidy.empty() && tidy.back() != '/') tidy += '/';
      tidy += part;
    }
    // After the last part end equals the size, so start passes it and the loop ends.
    start = end + 1;
  }
  return tidy.empty() ? "." : tidy;
}

Discovery discover_inputs(const std::vector<std::string>& paths, bool follow_links) {
  // One finder serves the whole list, so a folder named twice, or named along with its parent, is
  // searched once.
  InputFinder finder(follow_links);
  for (const std::string& path : paths) finder.add_named(path);
  return finder.take();
}

std::vector<std::string> read_path_list(std::istream& list) {
  std::vector<std::string> paths;
  for (std::string line; std::getline(list, line);) {
    // Takes off the carriage return of a list with Windows line ends; other white space stays, as
    // it may belong to a name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Moving from line is fine because getline clears it before the next read.
    if (!line.empty()) paths.push_back(std::move(line));
  }
  return paths;
}

}  // namespace lf::batch

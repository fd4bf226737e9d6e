/*
 * Names the output files and writes them without replacing anything. The text goes into a
 * files::WholeFile, and its commit decides whether the name was free. Only when the name is taken
 * is the existing file opened and compared, which lets a repeated run succeed.
 */
#include "normalize/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "files/whole_file.hpp"

namespace lf::normalize {
namespace {

bool plain_file_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == '+';
}

std::string reason(const std::string& name, const std::string& what) {
  return name + ": " + what;
}

// Whether the existing file `name` (not followed if it is a link) holds exactly `text`.
std::optional<std::string> same_file_or_reason(int folder, const std::string& name,
                                               std::string_view text) {
  // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from waiting on a named
  // pipe.
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return reason(name, errno == ELOOP
                            ? "exists as a symbolic link; not followed"
                            : std::string("exists and cannot be read: ") + std::strerror(errno));
  struct stat st {};
  std::string held;
  // A different size settles the matter without reading the file.
  bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  static_cast<std::size_t>(st.st_size) == text.size();
  if (readable) {
    // One byte more than the text, so that a file that grew after fstat reads as longer and
    // compares unequal.
    held.resize(text.size() + 1);
    std::size_t got = 0;
    for (ssize_t n; got < held.size(); got += static_cast<std::size_t>(n)) {
      n = read(fd, held.data() + got, held.size() - got);
      if (n < 0 && errno == EINTR) {
        // The loop's step still runs after continue and adds n to the count, so -1 must not reach
        // it.
        n = 0;
        continue;
      }
      if (n <= 0) break;
    }
    held.resize(got);
  }
  close(fd);
  if (readable && held == text) return std::nullopt;
  return reason(name, "exists and holds something else; not replaced");
}

}  // namespace

std::string output_name(const std::string& input, const std::string& block) {
  std::filesystem::path path(input);
  std::string stem = path.filename().string();
  const std::string extension = path.extension().string();
  // Other extensions stay in the name: block "x/1" of "a.cif" gives "a.x_1.cif", of "a.txt" it
  // gives "a.txt.x_1.cif".
  if (extension == ".cif" || extension == ".CIF") stem = path.stem().string();
  std::string name = stem + ".";
  for (char c : block) name += plain_file_name_char(c) ? c : '_';
  return name + ".cif";
}

std::optional<std::string> write_new_file(const files::Folder& folder, const std::string& name,
                                          std::string_view text) {
  files::WholeFile file;
  int error = file.create(folder, name);
  if (error != 0) return reason(name, std::string("cannot be created: ") + std::strerror(error));
  file.sink().write(text.data(), text.size());
  error = file.commit(files::Placing::kKeepExisting);
  if (error == 0) return std::nullopt;
  // The one commit error that may still be a success, if the file there holds the same bytes.
  if (error == EEXIST) return same_file_or_reason(folder.fd(), name, text);
  return reason(name, std::string("cannot be written: ") + std::strerror(error));
}

}  // namespace lf::normalize

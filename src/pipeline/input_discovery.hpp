#pragma once
// Finding the inputs of a batch: named files, and folders searched recursively for *.cif (the
// extension in any case) and *.cif.gz. Paths are taken as the kernel sees them: "a/../x.cif" is
// whatever the kernel opens by that name, never "x.cif". Folders whose names begin with a dot are
// passed over unless named, and symbolic links to folders are followed only when asked; a
// folder is searched once however many ways lead to it, and a file reached under several names
// is converted once. Whatever cannot be taken as an input (a missing file, a folder that cannot
// be read, a symbolic-link loop, a file that is not a CIF file) is kept in the list with the
// reason, so that the batch reports it and goes on.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "pipeline/failure.hpp"

namespace lf::batch {

// A file as the file system knows it, whatever name leads to it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& f) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(f.inode) * 1000003u ^
                                      static_cast<std::uint64_t>(f.device));
  }
};

using FileIdentities = std::unordered_set<FileIdentity, FileIdentityHash>;

struct InputEntry {
  std::string path;
  std::optional<Failure> problem;  // none for a file to convert; otherwise why it is not converted
  std::string output;              // where its conversion goes (set when the batch is planned)
  FileIdentity file;               // the file found at the path, for a file to convert
};

struct Discovery {
  std::vector<InputEntry> inputs;  // sorted by path, each path and each file once
  FileIdentities input_files;      // every input file found, to keep outputs off them
};

// Whether a name is that of a CIF file: it ends in .cif (any case), or in .cif.gz for one that
// is compressed.
bool has_cif_extension(std::string_view name);

// Repeated slashes, "." parts and a trailing slash taken out: the same file to the kernel.
// ".." is kept, since what it leads to depends on the links before it.
std::string tidy_path(const std::string& path);

// The named paths tidied, searched, sorted and without repeats; with `follow_links`, links to
// folders found in the search are followed too.
Discovery discover_inputs(const std::vector<std::string>& paths, bool follow_links);

// The paths of a list, one a line; empty lines are passed over, a carriage return before the
// line feed is dropped.
std::vector<std::string> read_path_list(std::istream& list);

}  // namespace lf::batch

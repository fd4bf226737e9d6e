#pragma once
// A file written under a temporary name in its final folder and renamed into place when
// complete, so that it is either whole or absent, never half-written. The temporary is created
// exclusively and never through a symbolic link, under a name nobody can guess (see
// temporary_name.hpp).
#include <optional>
#include <string>

#include "core/text_out/writer.hpp"

namespace lf::batch {

// The folder part of a path: "a/b" for "a/b/x.out", "." for "x.out", "/" for "/x.out".
std::string folder_of(const std::string& path);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { abandon(); }

  // Creates the temporary file for `path`; with `make_folders` the missing folders of the path
  // are made first. On failure says why.
  bool open(const std::string& path, bool make_folders, std::string& problem);
  OutputSink& sink() { return *sink_; }
  // Closes the temporary file and renames it to the path; on failure removes it and says why.
  bool commit(std::string& problem);
  // Removes the temporary file, if one is open.
  void abandon();

 private:
  // Creates a temporary in `folder` under a fresh name, another if one is taken; the errno of
  // the failure, or 0.
  int create_temporary(const std::string& folder);

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  std::optional<FdSink> sink_;  // remembers the first failed write
};

// "Cannot write output 'PATH': REASON".
std::string cannot_write(const std::string& path, int error);

}  // namespace lf::batch

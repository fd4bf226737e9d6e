#pragma once
// An output written under a temporary name and renamed into place when complete, so that an
// output is either whole or absent, never half-written.
#include <optional>
#include <string>

#include "records/writer.hpp"

namespace lf::batch {

class OutputFile {
 public:
  // `temporary_tag` makes the temporary name unique to its writer (process and thread).
  explicit OutputFile(std::string temporary_tag) : tag_(std::move(temporary_tag)) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { abandon(); }

  // Opens the temporary file for `path`, creating missing folders; on failure says why.
  bool open(const std::string& path, std::string& problem);
  OutputSink& sink() { return *sink_; }
  // Closes the temporary file and renames it to the path; on failure removes it and says why.
  bool commit(std::string& problem);
  // Removes the temporary file, if one is open.
  void abandon();

 private:
  std::string tag_;
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  std::optional<FdSink> sink_;  // remembers the first failed write
};

}  // namespace lf::batch

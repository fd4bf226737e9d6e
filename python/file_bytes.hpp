#pragma once
// The whole of an input file, read as latticefiller-normalize reads it, with the system's
// error number when it cannot be opened or read, for the OSError Python raises.
#include <string>

namespace lf::python {

// What became of reading a file.
struct FileRead {
  int error = 0;             // the error number when the file cannot be opened or read
  bool not_regular = false;  // the file is no regular file (a pipe, a device): not read
};

// Reads the whole of the regular file `path` into `bytes`.
FileRead read_regular_file(const std::string& path, std::string& bytes);

}  // namespace lf::python

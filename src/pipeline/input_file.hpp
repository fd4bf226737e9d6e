#pragma once
// Opening an input for its conversion. The name was listed a moment ago, but what it leads to
// may have changed since (a FIFO or a link to /dev/zero put in its place): the file is opened
// without waiting (a FIFO with no writer must not hold the batch), and it is taken only if what
// was opened is a regular file.
#include <sys/stat.h>

#include <string>

namespace lf::batch {

struct OpenedInput {
  int fd = -1;            // open for reading, or -1 with `problem` set
  struct stat file = {};  // what was opened
  std::string problem;
};

OpenedInput open_input_file(const std::string& path);

// The reason a file cannot be opened, in the words the single-file converter uses for a missing
// or forbidden file; any other reason names the path as well.
std::string open_problem(int error, const std::string& path);
// "'PATH' is not a regular file".
std::string not_regular(const std::string& path);

}  // namespace lf::batch

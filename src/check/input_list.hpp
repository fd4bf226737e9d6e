#pragma once
// The files a check is asked about: named files as they are, folders searched for *.cif, and
// lists of paths one a line.
#include <istream>
#include <string>
#include <vector>

namespace lf::check {

struct CheckedInput {
  std::string path;
  std::string problem;  // empty for a file to check; otherwise why it cannot be checked
};

// A named file is taken as it is (whatever it is, the check says why it cannot be read); a
// folder is searched below for files whose names end in .cif (in any case), in sorted order,
// without following links to folders and without entering hidden folders. A path met twice is
// checked once, where it first appears.
std::vector<CheckedInput> checked_inputs(const std::vector<std::string>& named);

// The paths of a list, one a line; empty lines are passed over, a carriage return before the
// line feed is dropped.
std::vector<std::string> read_path_list(std::istream& list);

}  // namespace lf::check

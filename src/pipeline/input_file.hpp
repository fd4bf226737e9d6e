#pragma once
// Opening an input, the one way the batch, the check and the Python module open what they
// convert. The batch and the check take only regular files: a name listed a moment ago may
// lead elsewhere by now (a FIFO or a link to /dev/zero put in its place), so the file is opened
// without waiting (a FIFO with no writer must not hold them) and taken only if what was opened
// is a regular file. The Python module reads what the converter reads: a pipe or a FIFO too.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/basics/owned_descriptor.hpp"
#include "pipeline/failure.hpp"

namespace lf::batch {

enum class InputKinds {
  kRegularFiles,  // anything else is refused before it is read
  kAnyReadable,   // as the converter takes its input: only a folder is refused
};

struct OpenedInput {
  OwnedDescriptor file{-1};  // open for reading unless `failure` says why not
  struct stat about = {};    // what was opened
  std::optional<Failure> failure;
};

OpenedInput open_input_file(const std::string& path, InputKinds kinds = InputKinds::kRegularFiles);

// The name by which the check takes its standard input as a file.
inline constexpr std::string_view kStandardInputName = "-";

// Standard input as an input (a copy of its descriptor, so that it stays open), whatever it
// is but a folder: a pipe is read to its end.
OpenedInput open_standard_input();

// The input a program is given by name: standard input for "-", else the regular file at `path`.
OpenedInput open_named_input(const std::string& path);

// Why `path` cannot be opened: the converter's words for a missing, forbidden or folder input;
// any other reason with the path named too.
std::string open_problem(int error, const std::string& path);
// "'PATH' is not a regular file".
std::string not_regular(const std::string& path);

}  // namespace lf::batch

#pragma once
// Where each input's conversion goes: NAME.out beside the input, or under an output folder at
// the input's own relative path.
#include <optional>
#include <string>
#include <vector>

#include "pipeline/input_discovery.hpp"

namespace lf::batch {

// `input` ends in .cif (any case); the output replaces that with .out. Under `out_dir` an
// absolute input keeps its path below the root, and "." and ".." parts are left out of the
// mirrored path, so that no output lands outside the folder.
std::string output_path(const std::string& input, const std::optional<std::string>& out_dir);

// Sets every convertible input's output. Two inputs whose outputs would be the same file
// (a.cif and a.CIF, or the same relative path from two places) cannot both be written: the
// first in the list keeps it, the others are reported.
void assign_outputs(std::vector<InputEntry>& inputs, const std::optional<std::string>& out_dir);

}  // namespace lf::batch

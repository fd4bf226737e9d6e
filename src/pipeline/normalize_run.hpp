#pragma once
// A run of latticefiller-normalize over its files, each read as the batch and the check read
// theirs.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace lf::normalize {

struct RunSettings {
  std::vector<std::string> files;
  std::optional<std::string> block;       // --block NAME
  std::optional<std::string> out_folder;  // --out DIR
};

// Exit statuses: every structure written; some written and some refused; none written (a
// single refused file, or a wrong command line).
inline constexpr int kAllWritten = 0;
inline constexpr int kSomeRefused = 1;
inline constexpr int kNoneWritten = 2;

// Normalizes each file: to `out` (one structure) or, with an output folder, to a new file per
// structure. A reason for each refusal and each warning go to `err`, after `out` is flushed.
int run_normalize(const RunSettings& settings, std::ostream& out, std::ostream& err);

}  // namespace lf::normalize

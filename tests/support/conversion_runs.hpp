#pragma once
// Whole conversions for the tests: from command-line arguments or from bytes in memory.
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion/latticefiller.hpp"
#include "temp_directory.hpp"

namespace lf::testing_runs {

using testing_files::TempDirectory;

// The banner as it stands on standard output, with its line end.
inline const std::string kBannerLine = std::string(kBanner) + "\n";
// The message of a run that finds no cell lengths before the operation list.
inline const std::string kNoAbc = "Error reading file: no ABC found\n";

struct ConvertedRun {
  std::string standard_output;
  RunOutcome outcome;
};

inline ConvertedRun convert_with(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  StringSink out;
  RunOutcome outcome = convert(views, out);
  return {out.text, outcome};
}

inline ConvertedRun convert_in_memory(std::string_view bytes) {
  StringSink out;
  RunOutcome outcome = convert_bytes(bytes, false, out);
  return {out.text, outcome};
}

}  // namespace lf::testing_runs

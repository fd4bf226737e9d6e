#pragma once
// Whole conversions for the tests: from command-line arguments or from bytes in memory, and a
// temporary directory for the files they read, removed with everything in it when it goes.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "latticefiller/latticefiller.hpp"

namespace lf::testing_runs {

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

class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/latticefiller-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file of these bytes in the directory and returns its path.
  std::string file(const std::string& name, std::string_view bytes) const {
    std::string p = path_ + "/" + name;
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

 private:
  std::string path_;
};

}  // namespace lf::testing_runs

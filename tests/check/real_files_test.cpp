// Checks every real file of the collection and compares the result (agrees, or the categories
// that differ) with the one real_files.expected records for it, with the reason, so that any
// change in what the conversion or the check makes of a real file shows here. Each structure of
// a file of several has a row of its own, FILE#BLOCK.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "check/check_conversion.hpp"
#include "check/report.hpp"
#include "pipeline/file_job.hpp"
#include "support/cif_files.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kRealFiles = LATTICEFILLER_REAL_FILES_DIR;

// File name -> result, from the lines "FILE<tab>RESULT<tab>WHY" (WHY only where they differ);
// lines beginning with '#' and blank lines are comments.
std::map<std::string, std::string> expected_results() {
  std::map<std::string, std::string> results;
  std::ifstream in(LATTICEFILLER_REAL_FILES_EXPECTED);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    const std::size_t end = line.find('\t', tab + 1);
    results[line.substr(0, tab)] =
        line.substr(tab + 1, end == std::string::npos ? end : end - tab - 1);
  }
  return results;
}

std::vector<std::string> real_files() {
  return lf::testing_files::cif_file_names(kRealFiles);
}

TEST(RealFiles, EachGivesTheRecordedResult) {
  const std::vector<std::string> files = real_files();
  ASSERT_FALSE(files.empty()) << "no real files in " << kRealFiles;
  std::map<std::string, std::string> expected = expected_results();
  ASSERT_FALSE(expected.empty()) << "no results in " << LATTICEFILLER_REAL_FILES_EXPECTED;
  lf::batch::FileJob space;
  lf::check::FileCheck check;
  const auto compare = [&expected](const std::string& name, const lf::check::FileCheck& check) {
    const std::string result = lf::check::categories_text(check);
    auto found = expected.find(name);
    if (found == expected.end()) {
      ADD_FAILURE() << name << ": " << result << " (not recorded)";
      return;
    }
    EXPECT_EQ(result, found->second) << name;
    expected.erase(found);
  };
  for (const std::string& name : files) {
    const std::string path = (kRealFiles / name).string();
    lf::batch::check_file(path, std::nullopt, space, check);
    compare(name, check);
    // Each structure of a file of several, recorded as FILE#BLOCK.
    for (const lf::batch::StructureCheck& each : space.check_each_structure(path))
      compare(lf::check::structure_name(name, each.block), each.check);
  }
  for (const auto& [name, result] : expected)
    ADD_FAILURE() << name << " is recorded (" << result << ") but not in " << kRealFiles;
}

}  // namespace

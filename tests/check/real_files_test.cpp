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

void expect_same_check(const lf::check::FileCheck& a, const lf::check::FileCheck& b,
                       const std::string& name) {
  EXPECT_EQ(a.verdict, b.verdict) << name;
  ASSERT_EQ(a.differences.size(), b.differences.size()) << name;
  for (std::size_t i = 0; i < a.differences.size(); ++i) {
    EXPECT_EQ(a.differences[i].category, b.differences[i].category) << name;
    EXPECT_EQ(a.differences[i].number, b.differences[i].number) << name;
    EXPECT_EQ(a.differences[i].converter, b.differences[i].converter) << name;
    EXPECT_EQ(a.differences[i].full, b.differences[i].full) << name;
    EXPECT_EQ(a.differences[i].evidence, b.differences[i].evidence) << name;
  }
}

// A check that leaves the conversion's nearest distances unmeasured finds what one that
// measures them finds, word for word, for every file and each structure of a file of several.
TEST(RealFiles, CheckedAlikeWithoutTheNearestDistances) {
  const std::vector<std::string> files = real_files();
  ASSERT_FALSE(files.empty()) << "no real files in " << kRealFiles;
  lf::batch::FileJob measuring, not_measuring;
  lf::check::FileCheck a, b;
  int structures = 0;
  for (const std::string& name : files) {
    const std::string path = (kRealFiles / name).string();
    lf::batch::check_file(path, std::nullopt, measuring, a, true);
    lf::batch::check_file(path, std::nullopt, not_measuring, b, false);
    expect_same_check(a, b, name);
    EXPECT_FALSE(not_measuring.record().nearest_measured) << name;
    const std::vector<lf::batch::StructureCheck> each_a = measuring.check_each_structure(path);
    const std::vector<lf::batch::StructureCheck> each_b =
        not_measuring.check_each_structure(path, {}, false);
    ASSERT_EQ(each_a.size(), each_b.size()) << name;
    for (std::size_t i = 0; i < each_a.size(); ++i)
      expect_same_check(each_a[i].check, each_b[i].check, name + "#" + each_a[i].block);
    structures += static_cast<int>(each_a.size());
  }
  // The files of several structures are among them.
  EXPECT_GT(structures, 10);
}

}  // namespace

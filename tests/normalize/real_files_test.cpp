// Every structure of every real file normalized, converted and checked: each written one
// converts to "$end", its conversion agrees with the full reading of the normalized text and
// the check has nothing more to say of it, it is the block of the original it came from, and
// it normalizes again to the same bytes. Those that cannot be written, and those of which the
// check still says something (sites of different elements on one position), are the ones
// real_files.expected lists, with the reason or the check's categories.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "round_trip.hpp"
#include "support/cif_files.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kRealFiles = LATTICEFILLER_REAL_FILES_DIR;

// "FILE<tab>BLOCK" (BLOCK "-" for the file as a whole) -> reason, from the lines
// "FILE<tab>BLOCK<tab>REASON"; lines beginning with '#' and blank lines are comments.
std::map<std::string, std::string> expected_refusals() {
  std::map<std::string, std::string> refusals;
  std::ifstream in(LATTICEFILLER_NORMALIZE_REAL_FILES_EXPECTED);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t first = line.find('\t');
    const std::size_t second = line.find('\t', first + 1);
    refusals[line.substr(0, second)] = line.substr(second + 1);
  }
  return refusals;
}

TEST(RealFiles, EachStructureRoundTripsOrIsRefusedAsRecorded) {
  const std::vector<std::string> files = lf::testing_files::cif_file_names(kRealFiles);
  ASSERT_FALSE(files.empty()) << "no real files in " << kRealFiles;
  std::map<std::string, std::string> expected = expected_refusals();
  ASSERT_FALSE(expected.empty()) << "no refusals in "
                                 << LATTICEFILLER_NORMALIZE_REAL_FILES_EXPECTED;
  for (const std::string& name : files) {
    bool read = false;
    const std::string bytes = lf::testing_files::file_bytes(kRealFiles / name, read);
    ASSERT_TRUE(read) << name;
    for (const auto& result : lf::normalize::normalize_file(bytes, std::nullopt)) {
      if (const auto* refused = std::get_if<lf::normalize::Refused>(&result)) {
        const std::string key =
            name + "\t" + (refused->block_name.empty() ? "-" : refused->block_name);
        auto found = expected.find(key);
        if (found == expected.end()) {
          ADD_FAILURE() << key << "\t" << refused->reason << " (not recorded)";
          continue;
        }
        EXPECT_EQ(refused->reason, found->second) << key;
        expected.erase(found);
        continue;
      }
      const auto& normalized = std::get<lf::normalize::Normalized>(result);
      const std::string where = name + " block " + normalized.block_name;
      const auto trip = lf::testing_normalize::round_trip(bytes, normalized.text);
      EXPECT_EQ(trip.ending, lf::Ending::kComplete) << where;
      if (trip.against_itself != "agrees") {
        auto found = expected.find(name + "\t" + normalized.block_name);
        if (found == expected.end()) {
          ADD_FAILURE() << name << "\t" << normalized.block_name << "\t" << trip.against_itself
                        << " (not recorded)";
        } else {
          EXPECT_EQ(found->second.substr(0, found->second.find(':')), trip.against_itself) << where;
          expected.erase(found);
        }
      }
      EXPECT_EQ(trip.block_read, normalized.block_name) << where;
      EXPECT_EQ(trip.again, normalized.text) << where;
    }
  }
  for (const auto& [key, reason] : expected)
    ADD_FAILURE() << key << " is recorded as refused (" << reason << ") but is not";
}

}  // namespace

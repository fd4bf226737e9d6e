#pragma once
// The bytes of one of the normalize cases (tests/normalize/cases), which the fix tests use too.
// A case that is missing fails the test that reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string read_case(const std::string& name) {
  std::ifstream in(std::filesystem::path(LATTICEFILLER_NORMALIZE_CASES_DIR) / name,
                   std::ios::binary);
  EXPECT_TRUE(in) << "missing fixture " << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

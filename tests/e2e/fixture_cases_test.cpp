// Runs every fixture case in e2e/cases: a folder holding the input, the arguments and the
// expected standard output, standard error and exit status, compared byte for byte.
//
// A case folder holds:
//   args             one command-line argument per line (default: the single argument input.cif)
//   input.cif        the input file (any other files the arguments name may stand beside it)
//   expected_stdout  the exact standard output (absent: empty)
//   expected_stderr  the exact standard error (absent: empty)
//   expected_status  the exit status (absent: 0)
// Each case runs in a fresh copy of its folder, which must hold the same files afterwards: a run
// never creates or changes a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion/latticefiller.hpp"
#include "support/run_without_text.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path, const std::string& missing = "") {
  std::ifstream in(path, std::ios::binary);
  if (!in) return missing;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> read_arguments(const fs::path& dir) {
  if (!fs::exists(dir / "args")) return {"input.cif"};
  std::vector<std::string> arguments;
  std::istringstream lines(read_file(dir / "args"));
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  return arguments;
}

// The names and bytes of every file below the current folder.
std::vector<std::pair<std::string, std::string>> folder_contents() {
  std::vector<std::pair<std::string, std::string>> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::current_path()))
    found.emplace_back(entry.path().string(),
                       entry.is_regular_file() ? read_file(entry.path()) : "");
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(LATTICEFILLER_CASES_DIR))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a conversion inside a scratch copy of the case folder.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const fs::path& source) {
    char pattern[] = "/tmp/latticefiller-e2e-XXXXXX";
    path_ = mkdtemp(pattern);
    fs::copy(source, path_, fs::copy_options::recursive);
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
  ~ScratchDirectory() {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

 private:
  fs::path path_;
  fs::path previous_;
};

class FixtureCase : public testing::TestWithParam<std::string> {};

TEST_P(FixtureCase, MatchesExpectedOutputExactly) {
  const fs::path dir = fs::path(LATTICEFILLER_CASES_DIR) / GetParam();
  const std::vector<std::string> arguments = read_arguments(dir);
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  lf::StringSink standard_output;
  lf::RunOutcome outcome;
  {
    ScratchDirectory scratch(dir);
    const auto before = folder_contents();
    outcome = lf::convert(views, standard_output);
    EXPECT_EQ(folder_contents(), before) << "the run created or changed a file";
  }
  EXPECT_EQ(standard_output.text, read_file(dir / "expected_stdout"));
  EXPECT_EQ(outcome.standard_error, read_file(dir / "expected_stderr"));
  EXPECT_EQ(std::to_string(outcome.exit_status), [&] {
    std::string s = read_file(dir / "expected_status", "0");
    s.erase(std::remove_if(s.begin(), s.end(), ::isspace), s.end());
    return s;
  }());
}

// Gives every table of the record values no run starts from: texts that read as hydrogen,
// coordinates and distances that are not numbers.
void fill_tables_with_leftovers(lf::RunRecord& record) {
  const lf::Symbol hydrogen(std::string_view("H"));
  for (std::size_t i = 0; i < lf::kMaxSites; ++i) {
    record.site_symbol[i] = hydrogen;
    record.site_occupancy[i] = 0.25;
    record.coor[i] = {std::nan(""), 0.5, -7.0};
  }
  for (std::size_t i = 0; i < lf::kMaxAtoms; ++i) {
    record.atom_symbol[i] = hydrogen;
    record.frac[i] = record.cart[i] = {std::nan(""), 0.5, -7.0};
    record.hd[i] = 0.125;
  }
  for (auto& op : record.ops)
    for (auto& row : op.m) std::fill(std::begin(row), std::end(row), 0.25);
}

// The record's tables hold no start-up values: a run writes every entry it reads, so a record
// that an earlier run (or anything else) left full converts the input as a fresh one does.
TEST_P(FixtureCase, SameOnARecordFullOfLeftovers) {
  const std::string input = read_file(fs::path(LATTICEFILLER_CASES_DIR) / GetParam() / "input.cif");
  auto record = std::make_unique<lf::RunRecord>();
  for (bool trace : {false, true}) {
    lf::StringSink fresh, kept;
    const lf::RunOutcome expected = lf::convert_bytes(input, trace, fresh);
    fill_tables_with_leftovers(*record);
    const lf::RunOutcome outcome = lf::convert_bytes(input, trace, kept, *record);
    EXPECT_EQ(kept.text, fresh.text) << (trace ? "traced" : "plain");
    EXPECT_EQ(outcome.standard_error, expected.standard_error);
    EXPECT_EQ(outcome.exit_status, expected.exit_status);
  }
}

// A run whose output nobody wants (the check's, the fix's decision) renders none, and ends with
// the same outcome and record.
TEST_P(FixtureCase, SameRecordWhenNoTextIsWanted) {
  const std::string input = read_file(fs::path(LATTICEFILLER_CASES_DIR) / GetParam() / "input.cif");
  for (bool trace : {false, true}) lf::testing_runs::expect_same_run_without_text(input, trace);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixtureCase, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

}  // namespace

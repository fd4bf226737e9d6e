// Every fixture input and every real file converted by latticefiller-batch, in plain and trace
// mode, against the single-file converter run on the same name: each output is its standard
// output byte for byte (a run that cannot read its input leaves none), and each summary row says
// how that run ended (outcome by the rules the user applies to a single run, exit status, standard
// error) and agrees with what it wrote (warnings, atom count).
#include <algorithm>

#include "batch_helpers.hpp"

namespace batch_test {
namespace {

const fs::path kCases = LATTICEFILLER_CASES_DIR;
const fs::path kRealFiles = LATTICEFILLER_REAL_FILES_DIR;

// Fixture inputs as fixtures/CASE.cif and the real files as real/NAME.cif.
void gather_inputs(const Scratch& scratch) {
  std::size_t fixtures = 0, real = 0;
  for (const auto& entry : fs::directory_iterator(kCases)) {
    if (!fs::exists(entry.path() / "input.cif")) continue;
    fs::path to = scratch / ("fixtures/" + entry.path().filename().string() + ".cif");
    fs::create_directories(to.parent_path());
    fs::copy_file(entry.path() / "input.cif", to);
    ++fixtures;
  }
  for (const auto& entry : fs::directory_iterator(kRealFiles)) {
    if (entry.path().extension() != ".cif") continue;
    fs::path to = scratch / ("real/" + entry.path().filename().string());
    fs::create_directories(to.parent_path());
    fs::copy_file(entry.path(), to);
    ++real;
  }
  ASSERT_GT(fixtures, 30u) << "fixture inputs not found in " << kCases;
  ASSERT_GT(real, 50u) << "real files not found in " << kRealFiles;
}

// How a single run ended, as a user tells it from its exit status and streams.
std::string single_run_outcome(const RunResult& run) {
  if (run.status != 0) return "failed";
  if (!run.standard_error.empty()) return "stopped";
  const std::string& out = run.standard_output;
  std::size_t last = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
  last = last == std::string::npos ? 0 : last + 1;
  return out.compare(last, 4, "$end") == 0 ? "complete" : "no-structure";
}

std::size_t lines_starting(const std::string& text, const std::string& start) {
  std::size_t count = 0;
  for (const std::string& line : split(text, '\n')) {
    std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, start.size(), start) == 0) ++count;
  }
  return count;
}

void expect_warnings_written(const std::map<std::string, std::string>& row,
                             const std::string& out) {
  const std::pair<const char*, const char*> warnings[] = {
      {"not_an_operation", "not an Op, guessing atom_site_fract: "},
      {"unidentified_character", "Warning unidentified char >>"},
      {"kdum_error", "Error kdum reading atom_site_fract"},
      {"translation_in_fifths", "Warning ish 5->"},
      {"unreadable_row", "ck_L>>"},
  };
  for (const auto& [column, text] : warnings)
    EXPECT_EQ(row.at(column), std::to_string(lines_starting(out, text))) << column;
  EXPECT_EQ(row.at("partial_occupancy"),
            lines_starting(out, "$title Warning fractional site occupation") > 0 ? "1" : "0");
}

void expect_atoms_written(const std::map<std::string, std::string>& row, const std::string& out) {
  std::size_t at = out.find(" atoms in cell\n");
  if (at == std::string::npos) return;
  std::size_t start = out.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  EXPECT_EQ(row.at("atoms"), std::to_string(std::stoi(out.substr(start, at - start))));
}

class BatchMatchesSingleRun : public testing::TestWithParam<bool> {};

TEST_P(BatchMatchesSingleRun, OverFixturesAndRealFiles) {
  const bool trace = GetParam();
  Scratch scratch;
  gather_inputs(scratch);
  std::vector<std::string> arguments = {"--out", "converted", "-q", "-j", "2"};
  if (trace) arguments.push_back("-c");
  arguments.insert(arguments.end(), {"fixtures", "real"});
  RunResult batch = run_batch(scratch.path(), arguments);
  EXPECT_EQ(batch.status, 1) << batch.standard_error;  // some inputs do not complete

  const Summary summary = read_summary(scratch / "converted/latticefiller-summary.tsv");
  std::vector<std::string> paths = summary.paths();
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
  std::size_t inputs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(scratch / "fixtures"))
    inputs += entry.path().extension() == ".cif";
  for (const auto& entry : fs::recursive_directory_iterator(scratch / "real"))
    inputs += entry.path().extension() == ".cif";
  EXPECT_EQ(paths.size(), inputs);

  for (const auto& row : summary.rows) {
    const std::string& path = row.at("path");
    SCOPED_TRACE(path);
    std::vector<std::string> single_arguments = {kSingle, path};
    if (trace) single_arguments.push_back("-c");
    const RunResult single = run(single_arguments, {scratch.path()});
    const std::string stem = path.substr(0, path.size() - 4);
    const fs::path output = scratch / ("converted/" + stem + ".out");
    EXPECT_EQ(row.at("outcome"), single_run_outcome(single));
    // Every input here can be read, so every run, a failed one too, leaves its standard output.
    EXPECT_EQ(read_file(output), single.standard_output);
    EXPECT_EQ(row.at("output"), "converted/" + stem + ".out");
    EXPECT_EQ(row.at("exit_status"), std::to_string(single.status));
    EXPECT_EQ(row.at("stderr"), escaped(single.standard_error));
    expect_warnings_written(row, single.standard_output);
    expect_atoms_written(row, single.standard_output);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchMatchesSingleRun, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Trace") : std::string("Plain");
                         });

}  // namespace
}  // namespace batch_test

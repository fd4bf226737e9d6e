// latticefiller-batch --check: the summary's check column says what latticefiller-check says
// of each file.
#include <set>

#include "batch_helpers.hpp"

namespace batch_test {
namespace {

const fs::path kCheckCases = LATTICEFILLER_CHECK_CASES_DIR;

// The categories of a case's expected check report ("FILE: agrees" or one "FILE: CATEGORY:
// evidence" line per difference), each once, in the order they first appear.
std::string expected_column(const std::string& name) {
  std::istringstream lines(read_file(kCheckCases / (name + ".expected")));
  std::string line;
  std::string column;
  std::set<std::string> seen;
  while (std::getline(lines, line)) {
    const std::size_t start = name.size() + 6;  // after "NAME.cif: "
    const std::string category = line.substr(start, line.find(':', start) - start);
    if (!seen.insert(category).second) continue;
    if (!column.empty()) column += ',';
    column += category;
  }
  return column;
}

TEST(BatchCheck, TheCheckColumnIsWhatTheCheckReportsOfEachFile) {
  const std::vector<std::string> names = {"agrees", "element", "operations_tag_line",
                                          "unreadable_conversion", "unreadable_full"};
  Scratch scratch;
  for (const std::string& name : names)
    write_file(scratch / (name + ".cif"), read_file(kCheckCases / (name + ".cif")));
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "-j", "2", "--check", "."}).status, 1);
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  ASSERT_FALSE(summary.columns.empty());
  EXPECT_EQ(summary.columns.back(), "check");
  for (const std::string& name : names) {
    const std::string expected = expected_column(name);
    ASSERT_FALSE(expected.empty()) << name;
    EXPECT_EQ(summary.row(name + ".cif").at("check"), expected) << name;
  }
}

// A conversion that completes but differs from the full reading is a failure of the batch (exit
// status 1), told on standard error; one that agrees is not.
TEST(BatchCheck, ExitStatusIsOneWhenAnyConversionDiffers) {
  Scratch scratch;
  for (const std::string name : {"agrees", "element"})
    write_file(scratch / (name + ".cif"), read_file(kCheckCases / (name + ".cif")));
  const RunResult agrees = run_batch(scratch.path(), {"--check", "agrees.cif"});
  EXPECT_EQ(agrees.status, 0) << agrees.standard_error;
  const RunResult differs = run_batch(scratch.path(), {"--check", "agrees.cif", "element.cif"});
  EXPECT_EQ(differs.status, 1) << differs.standard_error;
  const Summary summary = read_summary(scratch / "latticefiller-summary.tsv");
  EXPECT_EQ(summary.row("element.cif").at("outcome"), "complete");
  EXPECT_EQ(summary.row("element.cif").at("check"), "element");
  EXPECT_NE(differs.standard_error.find("latticefiller-batch: element.cif: check: element\n"),
            std::string::npos)
      << differs.standard_error;
  EXPECT_NE(differs.standard_error.find("; 1 differ from the full reading"), std::string::npos);
}

}  // namespace
}  // namespace batch_test

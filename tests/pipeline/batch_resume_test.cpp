// Resuming never hides an unchecked output: with --check or --fix, --skip-existing keeps an
// output only when the row that wrote it says it was checked (and fixed) as the resumed batch
// checks, and then carries that row's check and fix, so that the summary and the exit status
// say what they would have said had the file been converted again.
#include "batch_helpers.hpp"

namespace batch_test {
namespace {

const fs::path kCheckCases = LATTICEFILLER_CHECK_CASES_DIR;
const fs::path kNormalizeCases = LATTICEFILLER_NORMALIZE_CASES_DIR;

struct ResumeCase {
  std::string name;
  std::vector<std::string> earlier;  // the options of the batch that wrote the outputs
  std::vector<std::string> resumed;  // the options of the batch resumed with --skip-existing
  // The resumed batch's row of the misread file (labels T1...) and its exit status.
  std::string disposition;
  std::string check;
  std::string fix;
  int status;
};

std::vector<ResumeCase> resume_cases() {
  return {
      // An output written without a check is never taken for a checked one.
      {"plain_then_fix", {}, {"--fix"}, "converted", "element", "fixed (element)", 0},
      {"plain_then_check", {}, {"--check"}, "converted", "element", "", 1},
      // A fixed output is not what a batch that only checks writes, nor the other way round.
      {"fix_then_check", {"--fix"}, {"--check"}, "converted", "element", "", 1},
      {"check_then_fix", {"--check"}, {"--fix"}, "converted", "element", "fixed (element)", 0},
      // Checked alike: kept, with the earlier row's words; a difference still counts.
      {"fix_then_fix", {"--fix"}, {"--fix"}, "skipped", "element", "fixed (element)", 0},
      {"check_then_check", {"--check"}, {"--check"}, "skipped", "element", "", 1},
  };
}

TEST(BatchResume, KeepsAnOutputOnlyWhenItWasCheckedAlike) {
  for (const ResumeCase& c : resume_cases()) {
    Scratch scratch;
    write_file(scratch / "in/misread.cif", read_file(kNormalizeCases / "label_symbols.cif"));
    write_file(scratch / "in/agrees.cif", read_file(kCheckCases / "agrees.cif"));
    std::vector<std::string> earlier = {"-q", "--out", "r"};
    earlier.insert(earlier.end(), c.earlier.begin(), c.earlier.end());
    earlier.push_back("in");
    run_batch(scratch.path(), earlier);
    std::vector<std::string> resumed = {"-q", "--out", "r", "--skip-existing"};
    resumed.insert(resumed.end(), c.resumed.begin(), c.resumed.end());
    resumed.push_back("in");
    EXPECT_EQ(run_batch(scratch.path(), resumed).status, c.status) << c.name;
    const Summary summary = read_summary(scratch / "r/latticefiller-summary.tsv");
    const auto& row = summary.row("in/misread.cif");
    EXPECT_EQ(row.at("disposition"), c.disposition) << c.name;
    EXPECT_EQ(row.at("check"), c.check) << c.name;
    if (!c.fix.empty()) {
      EXPECT_EQ(row.at("fix"), c.fix) << c.name;
    }
    // A fixed output is the conversion of the normalized text: its sites are silicon.
    const bool fixed = c.fix.starts_with("fixed");
    EXPECT_EQ(read_file(scratch / "r/in/misread.out").find("Si") != std::string::npos, fixed)
        << c.name;
  }
}

// A file of several structures had a row for each: it is converted again, so that each is made
// and listed again.
TEST(BatchResume, AFileOfSeveralStructuresIsConvertedAgainWithItsRows) {
  Scratch scratch;
  write_file(scratch / "in/two.cif", read_file(kNormalizeCases / "several_blocks.cif"));
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--out", "r", "--fix", "in"}).status, 0);
  ASSERT_EQ(
      run_batch(scratch.path(), {"-q", "--out", "r", "--fix", "--skip-existing", "in"}).status, 0);
  const Summary summary = read_summary(scratch / "r/latticefiller-summary.tsv");
  ASSERT_EQ(summary.rows.size(), 3u);
  for (const auto& row : summary.rows) EXPECT_EQ(row.at("disposition"), "converted");
  EXPECT_EQ(summary.rows[2].at("output"), "r/in/two.second.out");
}

// Without an earlier summary there is nothing to say how an output was checked: it is
// converted and checked again.
TEST(BatchResume, WithoutTheEarlierSummaryEveryOutputIsCheckedAgain) {
  Scratch scratch;
  write_file(scratch / "in/agrees.cif", read_file(kCheckCases / "agrees.cif"));
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--out", "r", "--check", "in"}).status, 0);
  fs::remove(scratch / "r/latticefiller-summary.tsv");
  ASSERT_EQ(
      run_batch(scratch.path(), {"-q", "--out", "r", "--check", "--skip-existing", "in"}).status,
      0);
  const Summary summary = read_summary(scratch / "r/latticefiller-summary.tsv");
  EXPECT_EQ(summary.row("in/agrees.cif").at("disposition"), "converted");
  EXPECT_EQ(summary.row("in/agrees.cif").at("check"), "agrees");
}

}  // namespace
}  // namespace batch_test

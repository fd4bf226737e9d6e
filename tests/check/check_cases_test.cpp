// Runs every case in check/cases: NAME.cif is checked and the lines written for it must be
// exactly NAME.expected (the file named by its bare name, as the program writes it when run in
// that folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../cif_files.hpp"
#include "check/check_conversion.hpp"
#include "check/report.hpp"
#include "latticefiller/latticefiller.hpp"
#include "records/writer.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kCases = LATTICEFILLER_CHECK_CASES_DIR;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> case_names() {
  std::vector<std::string> names = lf::testing_files::cif_file_names(kCases);
  for (std::string& name : names) name = fs::path(name).stem().string();
  return names;
}

TEST(CheckCases, TheFolderHoldsCases) {
  EXPECT_FALSE(case_names().empty()) << "no cases in " << kCases;
}

class CheckCase : public testing::TestWithParam<std::string> {};

TEST_P(CheckCase, WritesTheExpectedLines) {
  const fs::path input = kCases / (GetParam() + ".cif");
  const fs::path expected = kCases / (GetParam() + ".expected");
  ASSERT_TRUE(fs::exists(expected)) << expected << " is missing";
  lf::check::CheckWorkspace space;
  lf::check::FileCheck check;
  lf::check::check_file(input.string(), space, check);
  std::ostringstream lines;
  lf::check::write_lines(lines, input.filename().string(), check);
  EXPECT_EQ(lines.str(), read_file(expected));
}

// The check runs the conversion on a record it keeps; a conversion on that record afterwards
// writes exactly what a conversion on a fresh record writes.
TEST_P(CheckCase, LeavesTheConversionAsItIs) {
  const std::string bytes = read_file(kCases / (GetParam() + ".cif"));
  lf::check::CheckWorkspace space;
  lf::check::FileCheck check;
  lf::check::check_conversion(bytes, space, check);
  lf::StringSink after_check, fresh;
  lf::RunOutcome reused = lf::convert_bytes(bytes, false, after_check, *space.record);
  lf::RunOutcome alone = lf::convert_bytes(bytes, false, fresh);
  EXPECT_EQ(after_check.text, fresh.text);
  EXPECT_EQ(reused.exit_status, alone.exit_status);
  EXPECT_EQ(reused.standard_error, alone.standard_error);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckCase, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

// The verdict decides the exit status: a file only one reader can read differs; one neither
// can read is unreadable.
TEST(CheckVerdict, SaysWhichFilesNoReaderCanRead) {
  struct Case {
    const char* name;
    lf::check::Verdict verdict;
  } cases[] = {
      {"agrees", lf::check::Verdict::kAgrees},
      {"sites", lf::check::Verdict::kDiffers},
      {"unreadable_conversion", lf::check::Verdict::kDiffers},
      {"unreadable_full", lf::check::Verdict::kDiffers},
      {"unreadable_both", lf::check::Verdict::kUnreadable},
  };
  lf::check::CheckWorkspace space;
  lf::check::FileCheck check;
  for (const Case& c : cases) {
    lf::check::check_file((kCases / (std::string(c.name) + ".cif")).string(), space, check);
    EXPECT_EQ(check.verdict, c.verdict) << c.name;
  }
  lf::check::check_file((kCases / "no such file.cif").string(), space, check);
  EXPECT_EQ(check.verdict, lf::check::Verdict::kUnreadable);
  EXPECT_EQ(lf::check::categories_text(check), "unreadable");
}

TEST(CheckTable, WritesOneRowPerDifference) {
  lf::check::CheckWorkspace space;
  lf::check::FileCheck check;
  lf::check::check_file((kCases / "sites.cif").string(), space, check);
  std::ostringstream rows;
  lf::check::write_table_rows(rows, "sites.cif", check);
  EXPECT_EQ(rows.str(),
            "sites.cif\tsites\t2\t1\t3\n"
            "sites.cif\tatoms\t\t1\t3\n");
  EXPECT_EQ(lf::check::categories_text(check), "sites,atoms");
}

}  // namespace

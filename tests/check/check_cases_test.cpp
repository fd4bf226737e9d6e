// Runs every case in check/cases: NAME.cif is checked and the lines written for it must be
// exactly NAME.expected (the file named by its bare name, as the program writes it when run in
// that folder).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_conversion.hpp"
#include "check/full_reading.hpp"
#include "check/report.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"
#include "pipeline/file_job.hpp"
#include "support/cif_files.hpp"
#include "support/ordinary_user.hpp"
#include "support/temp_directory.hpp"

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
  lf::batch::FileJob space;
  lf::check::FileCheck check;
  // Checked by its bare name, as the program is when run in the folder: the full reader's
  // messages name the file so.
  const fs::path before = fs::current_path();
  fs::current_path(kCases);
  const std::string name = input.filename().string();
  lf::batch::check_file(name, std::nullopt, space, check);
  std::ostringstream lines;
  lf::check::write_lines(lines, name, check);
  // A file of several structures: each reported after the file, checked on its own text.
  for (const lf::batch::StructureCheck& each : space.check_each_structure(name))
    lf::check::write_lines(lines, lf::check::structure_name(name, each.block), each.check);
  fs::current_path(before);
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

// The verdict decides the exit status: a file the conversion does not build in full, or that
// only one reader can read, differs; one that cannot be read, or that neither reader can read,
// is unreadable. A conversion that stops, finds no structure or fails never agrees.
TEST(CheckVerdict, SaysWhichFilesNoReaderCanRead) {
  struct Case {
    const char* name;
    lf::check::Verdict verdict;
    const char* categories;
  } cases[] = {
      {"agrees", lf::check::Verdict::kAgrees, "agrees"},
      {"sites", lf::check::Verdict::kDiffers, "sites,atoms"},
      {"unreadable_conversion", lf::check::Verdict::kDiffers, "failed"},
      {"unreadable_full", lf::check::Verdict::kDiffers, "unreadable"},
      {"unreadable_both", lf::check::Verdict::kUnreadable, "unreadable,no-structure"},
      {"stopped_no_operations", lf::check::Verdict::kDiffers, "no-structure"},
      {"no_cell_anywhere", lf::check::Verdict::kDiffers, "no-structure"},
      {"no_structure_anywhere", lf::check::Verdict::kDiffers, "no-structure"},
      {"several_blocks", lf::check::Verdict::kDiffers, "blocks"},
      {"several_blocks_second_differs", lf::check::Verdict::kDiffers, "blocks"},
      {"close_atoms", lf::check::Verdict::kDiffers, "close-atoms"},
      // A hydrogen on a mirror plane, written 0.0001 off it: its two images are 0.004 bohr apart.
      {"close_hydrogens", lf::check::Verdict::kDiffers, "close-atoms"},
  };
  lf::batch::FileJob space;
  lf::check::FileCheck check;
  for (const Case& c : cases) {
    lf::batch::check_file((kCases / (std::string(c.name) + ".cif")).string(), std::nullopt, space,
                          check);
    EXPECT_EQ(check.verdict, c.verdict) << c.name;
    EXPECT_EQ(lf::check::categories_text(check), c.categories) << c.name;
  }
}

// The evidence of a file that cannot be read at all, for each reason.
std::string unreadable_evidence(const std::string& path) {
  lf::batch::FileJob space;
  lf::check::FileCheck check;
  lf::batch::check_file(path, std::nullopt, space, check);
  if (check.verdict != lf::check::Verdict::kUnreadable) return "not unreadable";
  std::ostringstream lines;
  lf::check::write_lines(lines, "F", check);
  return lines.str();
}

TEST(CheckUnreadable, EveryReasonIsSaid) {
  lf::testing_files::TempDirectory dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string agrees = read_file(kCases / "agrees.cif");
  const std::string fifo = dir.path() + "/waiting.cif";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string large = dir.file("large.cif", "data_x\n");
  ASSERT_EQ(truncate(large.c_str(), static_cast<off_t>(lf::check::kLargestCheckedFile + 1)), 0);
  struct Case {
    std::string path;
    std::string lines;
  } cases[] = {
      // The reasons of a file that cannot be opened are worded as the converter words them.
      {dir.path() + "/missing.cif", "F: unreadable: the file cannot be read: File '" + dir.path() +
                                        "/missing.cif' does not exist\n"},
      {dir.path(), "F: unreadable: the file cannot be read: '" + dir.path() + "' is a directory\n"},
      // A FIFO without a writer is refused at once, never waited on.
      {fifo, "F: unreadable: the file cannot be read: '" + fifo + "' is not a regular file\n"},
      {"/dev/null", "F: unreadable: the file cannot be read: '/dev/null' is not a regular file\n"},
      {large,
       "F: unreadable: the file cannot be read: it is larger (16777217 bytes) than the 16 MiB the "
       "check reads\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(unreadable_evidence(c.path), c.lines) << c.path;

  // Permissions bind only an ordinary user.
  const std::string closed = dir.file("closed.cif", agrees);
  ASSERT_EQ(chmod(closed.c_str(), 0200), 0);
  EXPECT_EQ(lf::testing_files::as_ordinary_user([&]() -> std::string {
              const std::string got = unreadable_evidence(closed);
              const std::string want =
                  "F: unreadable: the file cannot be read: Permission denied trying to open "
                  "file '" +
                  closed + "'\n";
              return got == want ? "" : got;
            }),
            "");
}

// The full reader's message names the file as it was given, with the line and column.
TEST(CheckUnreadable, TheFullReadersMessageNamesTheFile) {
  lf::batch::FileJob space;
  lf::check::FileCheck check;
  const std::string path = (kCases / "unreadable_full.cif").string();
  lf::batch::check_file(path, std::nullopt, space, check);
  ASSERT_FALSE(check.differences.empty());
  EXPECT_EQ(check.differences[0].evidence,
            "the full reader cannot read the file: " + path + ":18:33: unterminated 'string'");
}

// A coordinate that is not a number on both sides is the same coordinate.
TEST(CheckSites, NotANumberIsNotADifference) {
  const std::string bytes =
      "data_nan\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Na1 NaN 0 0\n";
  lf::check::CheckWorkspace space;
  lf::check::FileCheck check;
  lf::check::check_conversion(bytes, space, check);
  EXPECT_EQ(lf::check::categories_text(check).find("sites"), std::string::npos)
      << lf::check::categories_text(check);
}

TEST(CheckTable, WritesOneRowPerDifferenceWithItsEvidence) {
  lf::batch::FileJob space;
  lf::check::FileCheck check;
  lf::batch::check_file((kCases / "sites.cif").string(), std::nullopt, space, check);
  std::ostringstream rows;
  lf::check::write_table_rows(rows, "sites.cif", check);
  EXPECT_EQ(rows.str(),
            "sites.cif\tsites\t2\t1\t3\tthe table ended after row 1 of 3 (row 2: `?` in y)\n"
            "sites.cif\tatoms\t\t1\t2\tthe cell has 1 atom, the full reading with the same "
            "duplicate rule gives 2 (site 2 `O1` is not placed: its y is `?`)\n");
  EXPECT_EQ(lf::check::categories_text(check), "sites,atoms");
  // A difference found twice is written once.
  check.differences.push_back(check.differences.back());
  std::ostringstream once;
  lf::check::write_table_rows(once, "sites.cif", check);
  EXPECT_EQ(once.str(), rows.str());
}

}  // namespace

// NUL bytes are dropped before the full reading, wherever they stand and however many there
// are; a text without any is read as it is. Either way the reading is the one of the text
// without them.
TEST(FullReading, DropsNulBytesWherever) {
  const std::string plain =
      "data_x\n_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Na1 0 0 0\nCl1 0.5 0.5 0.5\n";
  lf::check::FullReading expected;
  lf::check::read_in_full(plain, std::nullopt, "x.cif", expected);
  ASSERT_TRUE(expected.unreadable.empty()) << expected.unreadable;
  ASSERT_EQ(expected.sites.size(), 2u);
  const std::string nul(1, '\0');
  for (const std::string& text : {nul + plain, plain + nul,
                                  nul + nul + plain.substr(0, 40) + nul + nul + nul +
                                      plain.substr(40, 100) + nul + plain.substr(140) + nul}) {
    lf::check::FullReading got;
    lf::check::read_in_full(text, std::nullopt, "x.cif", got);
    EXPECT_EQ(got.unreadable, expected.unreadable);
    EXPECT_EQ(got.block_name, expected.block_name);
    EXPECT_EQ(got.cell, expected.cell);
    ASSERT_EQ(got.sites.size(), expected.sites.size());
    for (std::size_t i = 0; i < got.sites.size(); ++i) {
      EXPECT_EQ(got.sites[i].label, expected.sites[i].label);
      EXPECT_EQ(got.sites[i].xyz_text, expected.sites[i].xyz_text);
    }
  }
}

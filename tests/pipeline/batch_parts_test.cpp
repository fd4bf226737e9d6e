// The parts of latticefiller-batch on their own: shards, output paths, the summary's fields and
// its ordering, and the search for inputs.
#include <algorithm>
#include <thread>

#include "batch_helpers.hpp"
#include "files/temporary_name.hpp"
#include "pipeline/input_discovery.hpp"
#include "pipeline/output_paths.hpp"
#include "pipeline/progress.hpp"
#include "pipeline/shard.hpp"
#include "pipeline/summary_rows.hpp"
#include "pipeline/summary_table.hpp"

namespace batch_test {
namespace {

using lf::batch::Shard;

// A shard is written K/N with K counted from 0, so 3/4 is the last of four and 4/4 is refused, as
// is 1/0, which would leave no shard to hold anything. The whole text has to match: a sign, a
// leading space, a missing number or a trailing letter makes the result empty instead of being
// skipped over.
TEST(Shard, ReadsOnlyKOfNWithKBelowN) {
  const std::pair<const char*, bool> cases[] = {
      {"0/1", true},  {"3/4", true}, {"15/16", true}, {"4/4", false},  {"1/0", false},
      {"a/2", false}, {"1", false},  {"-1/2", false}, {"1/2x", false}, {"", false},
      {"/2", false},  {"1/", false}, {" 1/2", false},
  };
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(lf::batch::parse_shard(text).has_value(), valid) << text;
  // Acceptance alone would not show two swapped numbers, so one shard is read back by field.
  std::optional<Shard> shard = lf::batch::parse_shard("3/16");
  ASSERT_TRUE(shard);
  EXPECT_EQ(shard->index, 3u);
  EXPECT_EQ(shard->count, 16u);
}

// Adding up the answers of all shards for one position catches both ways a split can go wrong: a
// sum of 0 is a file that no shard converts, a sum of 2 one that two shards would both write.
TEST(Shard, ShardsOfAListAreDisjointAndTogetherTheList) {
  for (std::size_t count = 1; count <= 7; ++count) {
    for (std::size_t position = 0; position < 50; ++position) {
      std::size_t holders = 0;
      for (std::size_t index = 0; index < count; ++index)
        holders += Shard{index, count}.holds(position);
      EXPECT_EQ(holders, 1u) << position << " of " << count << " shards";
    }
  }
}

// The paths are worked out from the text alone; none of these files exists. The ending is replaced
// whatever its case. Under an output folder the leading slash and every "." and ".." are dropped,
// not resolved: "a/../../x.cif" keeps its "a" and becomes "o/a/x.out".
TEST(OutputPath, BesideTheInputOrMirroredUnderTheOutputFolder) {
  const std::optional<std::string> beside;
  const std::optional<std::string> out = "o";
  const struct {
    const char* input;
    // A reference, so what it is bound to must live as long as the table. The temporary made for
    // the "o/" row does, because initializing the member in braces extends its life to that of the
    // array.
    const std::optional<std::string>& folder;
    const char* output;
  } cases[] = {
      {"a/b/x.cif", beside, "a/b/x.out"},
      {"X.CIF", beside, "X.out"},
      {"/abs/x.Cif", beside, "/abs/x.out"},
      {"a/b/x.cif", out, "o/a/b/x.out"},
      {"/abs/x.cif", out, "o/abs/x.out"},
      {"../up/x.cif", out, "o/up/x.out"},
      {"../../x.cif", out, "o/x.out"},
      {"x.cif", std::optional<std::string>("o/"), "o/x.out"},
      // The input's path is the kernel's to resolve; under the output folder only its names
      // count, so that nothing lands outside it.
      {"a/../x.cif", beside, "a/../x.out"},
      {"a/../../x.cif", out, "o/a/x.out"},
      {"a/./x.cif", out, "o/a/x.out"},
  };
  for (const auto& c : cases) EXPECT_EQ(lf::batch::output_path(c.input, c.folder), c.output);
}

// On a file system that tells case apart, a.CIF and a.cif are two inputs, yet both lead to a.out.
// List order decides: the later one gets a problem naming the earlier and an empty output, so it
// cannot overwrite the first result. An input that already had a problem keeps its own reason.
TEST(OutputPath, TwoInputsWithOneOutputLeaveItToTheFirst) {
  std::vector<lf::batch::InputEntry> inputs = {{"a.CIF", std::nullopt, "", {}},
                                               {"a.cif", std::nullopt, "", {}},
                                               {"b.cif", std::nullopt, "", {}},
                                               {"c.cif", lf::batch::Failure{"missing"}, "", {}}};
  lf::batch::assign_outputs(inputs, std::nullopt);
  EXPECT_EQ(inputs[0].output, "a.out");
  EXPECT_FALSE(inputs[0].problem);
  EXPECT_EQ(inputs[1].output, "");
  ASSERT_TRUE(inputs[1].problem);
  EXPECT_EQ(inputs[1].problem->reason, "Output 'a.out' is already the output of 'a.CIF'");
  EXPECT_EQ(inputs[2].output, "b.out");
  ASSERT_TRUE(inputs[3].problem);
  EXPECT_EQ(inputs[3].problem->reason, "missing");
}

TEST(SummaryTable, FieldsHoldNoControlCharacters) {
  std::string field;
  // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
  // the "f" would become part of it.
  lf::batch::append_escaped(
      "a\tb\nc\\d\re\x01"
      "f\x7f",
      field);
  // The backslash is doubled so that a real one cannot be mistaken for the start of an escape.
  // Control characters without a short form, DEL included, become \x and two hex digits.
  EXPECT_EQ(field, "a\\tb\\nc\\\\d\\re\\x01f\\x7f");
}

// The row of a result by column name.
std::map<std::string, std::string> row_of(const lf::batch::FileResult& result) {
  std::string row;
  // The row and the header are asked for with the same flag, since fields are matched to names by
  // position alone.
  lf::batch::append_summary_row(result, false, row);
  EXPECT_EQ(row.back(), '\n');
  std::string header = lf::batch::summary_header(false);
  header.pop_back();  // its line feed
  const std::vector<std::string> names = split(header, '\t');
  const std::vector<std::string> fields = split(row.substr(0, row.size() - 1), '\t');
  EXPECT_EQ(fields.size(), names.size());
  std::map<std::string, std::string> by_name;
  // Both sizes bound the loop because a failed EXPECT above does not end the function, and ASSERT
  // cannot be used in one that returns a value.
  for (std::size_t i = 0; i < fields.size() && i < names.size(); ++i) by_name[names[i]] = fields[i];
  return by_name;
}

TEST(SummaryTable, NumbersOnlyWhereTheInputWasRead) {
  const std::vector<std::string> counts = {"operations",
                                           "sites",
                                           "atoms",
                                           "partial_occupancy",
                                           "not_an_operation",
                                           "unidentified_character",
                                           "kdum_error",
                                           "translation_in_fifths",
                                           "unreadable_row",
                                           "microseconds"};
  // Skipped means an earlier output stands: the row still says complete with exit status 0, but as
  // nothing was read its counts stay empty instead of showing a misleading 0.
  lf::batch::FileResult skipped;
  skipped.path = "x.cif";
  skipped.disposition = lf::batch::Disposition::kSkipped;
  skipped.output = "x.out";
  lf::batch::FileResult not_run;
  not_run.path = "y.cif";
  not_run.disposition = lf::batch::Disposition::kNotRun;
  lf::batch::FileResult missing;
  missing.path = "z.cif";
  // The reason given to failed_run comes back as the stderr field, with exit status 2. The
  // disposition is left at its default, so even a failed input is listed as converted.
  missing.run = lf::batch::failed_run({"File 'z.cif' does not exist"});
  lf::batch::FileResult read;
  read.path = "w.cif";
  read.read = true;
  read.output = "w.out";
  // Only this count is set. The others must still be printed for an input that was read, which
  // tells a true zero from a number that is not known.
  read.run.sites = 3;
  const struct {
    const lf::batch::FileResult& result;
    const char* outcome;
    const char* exit_status;
    const char* stderr_text;
    const char* disposition;
    const char* output;
  } cases[] = {
      {skipped, "complete", "0", "", "skipped", "x.out"},
      {not_run, "not-run", "", "", "", ""},
      {missing, "failed", "2", "File 'z.cif' does not exist", "converted", ""},
      {read, "complete", "0", "", "converted", "w.out"},
  };
  for (const auto& c : cases) {
    const auto row = row_of(c.result);
    SCOPED_TRACE(c.result.path);
    EXPECT_EQ(row.at("path"), c.result.path);
    EXPECT_EQ(row.at("outcome"), c.outcome);
    EXPECT_EQ(row.at("exit_status"), c.exit_status);
    EXPECT_EQ(row.at("stderr"), c.stderr_text);
    EXPECT_EQ(row.at("disposition"), c.disposition);
    EXPECT_EQ(row.at("output"), c.output);
    for (const std::string& column : counts)
      EXPECT_EQ(row.at(column).empty(), !c.result.read) << column;
  }
  EXPECT_EQ(row_of(read).at("sites"), "3");
}

TEST(TemporaryName, ShortUnpredictableAndTellingItsMaker) {
  const std::string a = lf::files::new_temporary_name();
  const std::string b = lf::files::new_temporary_name();
  EXPECT_NE(a, b);
  // The pieces seen in the samples below take 34 characters around the process number, which
  // leaves 14 for its digits.
  EXPECT_LE(a.size(), 48u) << "room beside the longest name a folder may hold";
  const auto owner = lf::files::temporary_owner(a);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->pid, ::getpid());
  // The first is an ordinary output name. Each of the others breaks the pattern in one place: a
  // "g" among the hex digits, a letter for the middle number, a last group of 4 digits instead of
  // 16, and another ending.
  for (const char* other :
       {"x.out", ".lf-0000000g-12-0123456789abcdef.tmp", ".lf-01234567-x-0123456789abcdef.tmp",
        ".lf-01234567-12-0123.tmp", ".lf-01234567-12-0123456789abcdef.out"})
    EXPECT_FALSE(lf::files::temporary_owner(other)) << other;
}

// ".." is left alone because the folder before it may be a symbolic link, in which case
// "a/../x.cif" is not "x.cif". A path that is nothing but "." stays so, as an empty one would name
// nothing.
TEST(TidyPath, OnlyWhatTheKernelTakesAsTheSame) {
  const std::pair<const char*, const char*> cases[] = {
      {"./a//b/", "a/b"},
      {"a/./b", "a/b"},
      {"/", "/"},
      {"//x", "/x"},
      {".", "."},
      {"./", "."},
      {"a/../x.cif", "a/../x.cif"},
      {"../x", "../x"},
      {"/a/b/../c", "/a/b/../c"},
  };
  for (const auto& [path, tidy] : cases) EXPECT_EQ(lf::batch::tidy_path(path), tidy) << path;
}

TEST(Progress, LineCountsFilesRateTimeLeftAndOutcomesWithinTheWidth) {
  lf::batch::TallyCounts counts;
  // In order: complete, stopped, no-structure, failed, not-run. They add up to 50 files done,
  // which in 2 seconds is 25 a second, and the 200 left then take 8 seconds. The skipped files are
  // already among the complete ones and are not added again.
  counts.by_outcome = {40, 5, 3, 2, 0};
  counts.skipped = 10;
  EXPECT_EQ(lf::batch::progress_line(counts, 250, 2.0, 200),
            "50/250 files  25/s  0:08 left  complete 40 (10 skipped)  stopped 5  no-structure 3  "
            "failed 2");
  // With no time passed and nothing done there is no rate to divide by, so the time left is shown
  // as unknown.
  EXPECT_EQ(lf::batch::progress_line({}, 1, 0.0, 80), "0/1 file  0/s  -:-- left  complete 0");
  // Never as wide as the terminal: a line that reached its last column would wrap.
  for (std::size_t width : {80u, 40u, 20u})
    EXPECT_EQ(lf::batch::progress_line(counts, 250, 2.0, width).size(), width - 1) << width;
  counts.output_failures = 2;
  counts.check_differs = 4;
  EXPECT_EQ(lf::batch::totals_line(counts, 2.0, "SIGINT"),
            "50 files in 2.00 s (25 files/s): complete 40 (10 skipped), stopped 5, no-structure 3, "
            "failed 2; 2 outputs not written (refused or failed); 4 differ from the full reading; "
            "stopped by SIGINT");
  // Not-run is named only when it is not zero, unlike the four outcomes before it, and such a file
  // still counts in the total.
  lf::batch::TallyCounts one;
  one.by_outcome = {0, 0, 0, 0, 1};
  EXPECT_EQ(lf::batch::totals_line(one, 1.0, "lack of memory"),
            "1 file in 1.00 s (1 files/s): complete 0, stopped 0, no-structure 0, failed 0, "
            "not-run 1; stopped by lack of memory");
}

// The rows, appended in list order, are written whole in that order after the header, across
// the buffer's writes; a summary given up is not written.
TEST(SummaryRows, RowsAreWrittenInTheOrderAppended) {
  Scratch scratch;
  const std::string path = (scratch / "summary.tsv").string();
  lf::batch::SummaryRows summary;
  std::string problem;
  ASSERT_TRUE(summary.open(path, lf::batch::summary_header(false), problem)) << problem;
  constexpr std::size_t kRows = 20000;  // several buffers' worth
  for (std::size_t i = 0; i < kRows; ++i) summary.append(std::to_string(i) + "\n");
  ASSERT_TRUE(summary.finish(problem)) << problem;
  std::vector<std::string> lines = split(read_file(path), '\n');
  ASSERT_EQ(lines.size(), kRows + 2);  // the header, the rows, and nothing after the last
  EXPECT_EQ(lines[0] + "\n", lf::batch::summary_header(false));
  // ASSERT stops at the first row out of place; one lost row would otherwise report every row
  // after it.
  for (std::size_t i = 0; i < kRows; ++i) ASSERT_EQ(lines[i + 1], std::to_string(i));

  lf::batch::SummaryRows abandoned;
  const std::string other = (scratch / "other.tsv").string();
  ASSERT_TRUE(abandoned.open(other, lf::batch::summary_header(false), problem)) << problem;
  abandoned.append("0\n");
  // After this, finish has to return false and leave no file at the path, not even one with just
  // the header.
  abandoned.give_up();
  EXPECT_FALSE(abandoned.finish(problem));
  EXPECT_FALSE(fs::exists(other));
}

TEST(InputDiscovery, FoldersGiveTheirCifFilesAndNamedPathsStay) {
  Scratch scratch;
  for (const char* name : {"d/a.cif", "d/sub/B.CIF", "d/sub/deeper/c.Cif", "d/notes.txt",
                           "d/sub/x.cif.bak", "named.txt", "e.cif"})
    write_file(scratch / name, "data_x\n");
  const std::string root = scratch.path().string();
  // e.cif is named twice in different spellings and must be found once. Files in a folder without
  // a CIF ending are passed over silently, whereas a path named outright is kept with a problem,
  // so that the user learns why it was not converted.
  lf::batch::Discovery found =
      lf::batch::discover_inputs({root + "/d/", root + "/./e.cif", root + "//e.cif",
                                  root + "/named.txt", root + "/missing.cif"},
                                 false);
  std::vector<std::pair<std::string, std::string>> got;
  // The scratch folder's name differs on each run, so it is cut off before comparing. The expected
  // order is by path, not by argument: missing.cif was given last but comes before named.txt.
  for (const auto& input : found.inputs)
    got.emplace_back(input.path.substr(root.size()), input.problem ? input.problem->reason : "");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/d/a.cif", ""},
      {"/d/sub/B.CIF", ""},
      {"/d/sub/deeper/c.Cif", ""},
      {"/e.cif", ""},
      {"/missing.cif", "File '" + root + "/missing.cif' does not exist"},
      {"/named.txt",
       "'" + root + "/named.txt' is not a CIF file (the name does not end in .cif or .cif.gz)"},
  };
  EXPECT_EQ(got, expected);
  // The three CIF files under d and e.cif, the latter counted once; the two inputs with problems
  // are not among them.
  EXPECT_EQ(found.input_files.size(), 4u);
  EXPECT_FALSE(fs::exists(scratch / "missing.cif"));
}

// A carriage return before the line feed is dropped and an empty line skipped, but leading spaces
// stay because a file name may begin with them. The last line counts even without a line feed.
TEST(InputDiscovery, ListsArePathsOneALine) {
  std::istringstream list("a.cif\r\n\nb/c.cif\n  spaced.cif\nlast.cif");
  EXPECT_EQ(lf::batch::read_path_list(list),
            (std::vector<std::string>{"a.cif", "b/c.cif", "  spaced.cif", "last.cif"}));
}

}  // namespace
}  // namespace batch_test

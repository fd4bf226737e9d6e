// The parts of latticefiller-batch on their own: shards, output paths, the summary's fields and
// its ordering, and the search for inputs.
#include <algorithm>
#include <thread>

#include "batch/input_discovery.hpp"
#include "batch/ordered_summary.hpp"
#include "batch/output_paths.hpp"
#include "batch/progress.hpp"
#include "batch/shard.hpp"
#include "batch/summary_table.hpp"
#include "batch_helpers.hpp"

namespace batch_test {
namespace {

using lf::batch::Shard;

// The index counts from 0, so 3/4 is the last of four shards and 4/4 is refused. Signs, blanks,
// trailing characters and a missing half are refused as well.
TEST(Shard, ReadsOnlyKOfNWithKBelowN) {
  const std::pair<const char*, bool> cases[] = {
      {"0/1", true},  {"3/4", true}, {"15/16", true}, {"4/4", false},  {"1/0", false},
      {"a/2", false}, {"1", false},  {"-1/2", false}, {"1/2x", false}, {"", false},
      {"/2", false},  {"1/", false}, {" 1/2", false},
  };
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(lf::batch::parse_shard(text).has_value(), valid) << text;
  // Acceptance alone would not show the two numbers being swapped, so both are read back.
  std::optional<Shard> shard = lf::batch::parse_shard("3/16");
  ASSERT_TRUE(shard);
  EXPECT_EQ(shard->index, 3u);
  EXPECT_EQ(shard->count, 16u);
}

// Exactly one holder for each position: none would lose an input, two would convert it twice. A
// list of 50 does not divide evenly by 3, 4, 6 or 7, so shards of unequal size are covered.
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

// The extension is replaced whatever its case. Under an output folder a leading slash and leading
// ".." parts are dropped, so that "../../x.cif" stays inside it as "o/x.out".
TEST(OutputPath, BesideTheInputOrMirroredUnderTheOutputFolder) {
  const std::optional<std::string> beside;
  const std::optional<std::string> out = "o";
  const struct {
    const char* input;
    // A reference member: the temporary "o/" of the last case lives as long as the array, because
    // brace initialisation of an aggregate extends it.
    const std::optional<std::string>& folder;
    const char* output;
  } cases[] = {
      {"a/b/x.cif", beside, "a/b/x.out"},   {"X.CIF", beside, "X.out"},
      {"/abs/x.Cif", beside, "/abs/x.out"}, {"a/b/x.cif", out, "o/a/b/x.out"},
      {"/abs/x.cif", out, "o/abs/x.out"},   {"../up/x.cif", out, "o/up/x.out"},
      {"../../x.cif", out, "o/x.out"},      {"x.cif", std::optional<std::string>("o/"), "o/x.out"},
  };
  for (const auto& c : cases) EXPECT_EQ(lf::batch::output_path(c.input, c.folder), c.output);
}

// The first two names differ only in the case of the extension, so both lead to a.out. The earlier
// entry gets it; the later one is left without an output and with a problem naming both files. An
// entry that already has a problem keeps it.
TEST(OutputPath, TwoInputsWithOneOutputLeaveItToTheFirst) {
  std::vector<lf::batch::InputEntry> inputs = {
      {"a.CIF", "", ""}, {"a.cif", "", ""}, {"b.cif", "", ""}, {"c.cif", "missing", ""}};
  lf::batch::assign_outputs(inputs, std::nullopt);
  EXPECT_EQ(inputs[0].output, "a.out");
  EXPECT_EQ(inputs[0].problem, "");
  EXPECT_EQ(inputs[1].output, "");
  EXPECT_EQ(inputs[1].problem, "Output 'a.out' is already the output of 'a.CIF'");
  EXPECT_EQ(inputs[2].output, "b.out");
  EXPECT_EQ(inputs[3].problem, "missing");
}

TEST(SummaryTable, FieldsEscapeBackslashTabAndLineEnds) {
  std::string field;
  // The backslash is doubled too; otherwise a backslash followed by t in a path could not be told
  // from an escaped tab.
  lf::batch::append_escaped("a\tb\nc\\d\re", field);
  EXPECT_EQ(field, "a\\tb\\nc\\\\d\\re");
}

TEST(SummaryTable, ASkippedInputHasOnlyItsPathAndOutcome) {
  lf::batch::FileResult skipped;
  skipped.path = "x.cif";
  skipped.disposition = lf::batch::Disposition::kSkipped;
  std::string row;
  lf::batch::append_summary_row(skipped, false, row);
  const std::vector<std::string> header = split(lf::batch::summary_header(false), '\t');
  // The row's final line feed is cut off, or it would end up in the last field.
  std::vector<std::string> fields = split(row.substr(0, row.size() - 1), '\t');
  // Fatal on a mismatch, because the loop below uses one index for both vectors.
  ASSERT_EQ(fields.size(), header.size());
  EXPECT_EQ(fields[0], "x.cif");
  EXPECT_EQ(fields[1], "skipped");
  for (std::size_t i = 2; i < fields.size(); ++i) EXPECT_EQ(fields[i], "") << header[i];
}

TEST(Progress, LineCountsFilesRateTimeLeftAndOutcomes) {
  lf::batch::TallyCounts counts;
  // In the order complete, stopped, no-structure, failed, skipped; together 50 files.
  counts.by_outcome = {30, 5, 3, 2, 10};
  // 50 files in 2 seconds make 25 a second, so the remaining 200 take 8 seconds.
  EXPECT_EQ(lf::batch::progress_line(counts, 250, 2.0),
            "50/250 files  25 files/s  0:08 left  complete 30 stopped 5 no-structure 3 failed 2 "
            "skipped 10");
  // With no time elapsed there is no rate to estimate from, so the time left is shown as dashes.
  EXPECT_EQ(lf::batch::progress_line({}, 10, 0.0),
            "0/10 files  0 files/s  -:-- left  complete 0 stopped 0 no-structure 0 failed 0 "
            "skipped 0");
  counts.output_failures = 2;
  // The final 2 is the signal number; the failed outputs come from the counts.
  EXPECT_EQ(lf::batch::totals_line(counts, 2.0, 2),
            "50 files in 2.00 s (25 files/s): complete 30, stopped 5, no-structure 3, failed 2, "
            "skipped 10; 2 outputs could not be written; stopped by signal 2");
}

TEST(OrderedSummary, RowsDeliveredInAnyOrderAreWrittenInListOrder) {
  Scratch scratch;
  const std::string path = (scratch / "summary.tsv").string();
  lf::batch::OrderedSummary summary(".tmp-test");
  std::string problem;
  ASSERT_TRUE(summary.open(path, lf::batch::summary_header(false), problem)) << problem;
  // Three times the window, so the row numbers run well past what it spans.
  constexpr std::size_t kRows = 3 * lf::batch::OrderedSummary::kWindow;
  std::atomic<std::size_t> next{0};
  auto deliver = [&] {
    // fetch_add hands each row number to one thread only; a thread leaves at its first number past
    // the end.
    for (std::size_t i; (i = next.fetch_add(1)) < kRows;) {
      summary.wait_for_room(i);
      // Giving up the processor now and then, between waiting and delivering, mixes the order of
      // delivery.
      if (i % 7 == 0) std::this_thread::yield();
      summary.deliver(i, std::to_string(i) + "\n");
    }
  };
  { std::jthread a(deliver), b(deliver), c(deliver); }
  // The threads were joined at the end of the block above, so all rows are delivered before the
  // summary is finished.
  ASSERT_TRUE(summary.finish(problem)) << problem;
  std::vector<std::string> lines = split(read_file(path), '\n');
  ASSERT_EQ(lines.size(), kRows + 2);  // the header, the rows, and nothing after the last
  for (std::size_t i = 0; i < kRows; ++i) ASSERT_EQ(lines[i + 1], std::to_string(i));
}

// A folder is searched at every depth for names ending in .cif in any case, and other files in it
// are passed over silently. A path named directly is kept even when it is unusable, with its
// problem. The result is in path order.
TEST(InputDiscovery, FoldersGiveTheirCifFilesAndNamedPathsStay) {
  Scratch scratch;
  for (const char* name : {"d/a.cif", "d/sub/B.CIF", "d/sub/deeper/c.Cif", "d/notes.txt",
                           "d/sub/x.cif.bak", "named.txt", "e.cif"})
    write_file(scratch / name, "data_x\n");
  const std::string root = scratch.path().string();
  // The two spellings of e.cif must come out as one entry.
  lf::batch::Discovery found =
      lf::batch::discover_inputs({root + "/d/", root + "/./e.cif", root + "//e.cif",
                                  root + "/named.txt", root + "/missing.cif"});
  std::vector<std::pair<std::string, std::string>> got;
  // The temporary folder's own path is cut off, leaving the part the expected list gives.
  for (const auto& input : found.inputs)
    got.emplace_back(input.path.substr(root.size()), input.problem);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/d/a.cif", ""},
      {"/d/sub/B.CIF", ""},
      {"/d/sub/deeper/c.Cif", ""},
      {"/e.cif", ""},
      {"/missing.cif", "File '" + root + "/missing.cif' does not exist"},
      {"/named.txt", "'" + root + "/named.txt' is not a CIF file (the name does not end in .cif)"},
  };
  EXPECT_EQ(got, expected);
  // As many as the entries without a problem.
  EXPECT_EQ(found.input_files.size(), 4u);
  EXPECT_FALSE(fs::exists(scratch / "missing.cif"));
}

// A carriage return at the line's end is dropped and an empty line skipped, but leading blanks
// belong to the path. The last line counts without a line feed.
TEST(InputDiscovery, ListsArePathsOneALine) {
  std::istringstream list("a.cif\r\n\nb/c.cif\n  spaced.cif\nlast.cif");
  EXPECT_EQ(lf::batch::read_path_list(list),
            (std::vector<std::string>{"a.cif", "b/c.cif", "  spaced.cif", "last.cif"}));
}

}  // namespace
}  // namespace batch_test

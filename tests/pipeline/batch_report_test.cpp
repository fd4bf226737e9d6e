// latticefiller-batch --report: one page of every input, and never written over what is not a
// report page.
#include "batch_helpers.hpp"

namespace batch_test {
namespace {

// Runs the batch with --report and examines the page as plain text: its opening, which marks it as
// a report, and the JSON record of each input. Records are cut out by their opening key and
// searched for exact fragments, so the tests depend on the order and spacing in which the page
// writes its fields. The later tests turn to the file named for the report: which existing ones
// may be replaced, and that a refusal leaves the others as they were.
const fs::path kCheckCases = LATTICEFILLER_CHECK_CASES_DIR;
// Stops short of the end of the comment, so what follows the word "report" may vary.
constexpr std::string_view kPageStart = "<!DOCTYPE html>\n<!-- latticefiller report";

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Moves on by one character, so overlapping matches count: "aa" is found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The JSON record of `path` on the page, from its start to the next record.
std::string record_of(const std::string& page, const std::string& path) {
  const std::size_t start = page.find("{\"p\":\"" + path + "\"");
  // An input without a record gives an empty string, so the searches that follow fail instead of
  // throwing.
  if (start == std::string::npos) return {};
  // For the last record find returns npos; npos minus start is still longer than the rest of the
  // page, so substr takes everything to its end.
  return page.substr(start, page.find("{\"p\":", start + 1) - start);
}

void copy_cases(const Scratch& scratch, std::initializer_list<const char*> names) {
  for (const char* name : names)
    write_file(scratch / (std::string(name) + ".cif"),
               read_file(kCheckCases / (std::string(name) + ".cif")));
}

TEST(BatchReport, HoldsARecordOfEveryInputWithItsCheckAndDrawing) {
  Scratch scratch;
  copy_cases(scratch, {"agrees", "element"});
  write_file(scratch / "empty.cif", "");
  const RunResult run = run_batch(scratch.path(), {"-q", "--check", "--report", "page.html",
                                                   "agrees.cif", "element.cif", "empty.cif"});
  // The check finds a difference in element.cif and empty.cif is stopped, so the batch cannot end
  // with 0.
  ASSERT_EQ(run.status, 1) << run.standard_error;
  const std::string page = read_file(scratch / "page.html");
  // Searching backwards from position 0 can only match at 0, so this tests how the page starts.
  ASSERT_EQ(page.rfind(kPageStart, 0), 0u);
  EXPECT_EQ(occurrences(page, "{\"p\":"), 3u);
  const std::string agrees = record_of(page, "agrees.cif");
  EXPECT_NE(agrees.find("\"o\":\"complete\""), std::string::npos) << agrees;
  // An empty list means checked with no difference found; without --check the same field is null.
  EXPECT_NE(agrees.find("\"c\":[],\"f\":\"\",\"e\":\"\",\"x\":0,\"g\":{"), std::string::npos);
  // The element case: its one site's label gives another element than its type symbol, so
  // each of its atoms is marked as one of another element.
  const std::string element = record_of(page, "element.cif");
  EXPECT_NE(element.find("\"c\":[\"element\"]"), std::string::npos) << element;
  EXPECT_NE(element.find("\"x\":1"), std::string::npos);
  EXPECT_NE(element.find("\"d\":[0"), std::string::npos);
  // An empty file stops before it has a cell: nothing to draw.
  const std::string empty = record_of(page, "empty.cif");
  EXPECT_NE(empty.find("\"o\":\"stopped\""), std::string::npos) << empty;
  EXPECT_NE(empty.find("\"e\":\"the converter stops with `STOP no ABC`"), std::string::npos)
      << empty;
  EXPECT_NE(empty.find("\"g\":null"), std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">check</th><td>yes</td>"), std::string::npos);
}

TEST(BatchReport, WithoutTheCheckSaysNothingOfIt) {
  Scratch scratch;
  copy_cases(scratch, {"agrees"});
  const RunResult run = run_batch(scratch.path(), {"-q", "--report", "page.html", "agrees.cif"});
  ASSERT_EQ(run.status, 0) << run.standard_error;
  const std::string record = record_of(read_file(scratch / "page.html"), "agrees.cif");
  EXPECT_NE(record.find("\"c\":null"), std::string::npos) << record;
  EXPECT_NE(record.find("\"g\":{"), std::string::npos);
}

TEST(BatchReport, ReplacesAnEarlierReportOnly) {
  Scratch scratch;
  copy_cases(scratch, {"agrees"});
  // Only the opening makes this a report; it holds no record, so the one counted below must come
  // from the new run.
  write_file(scratch / "old.html", std::string(kPageStart) + " by an earlier run -->\n");
  ASSERT_EQ(run_batch(scratch.path(), {"-q", "--report", "old.html", "agrees.cif"}).status, 0);
  EXPECT_EQ(occurrences(read_file(scratch / "old.html"), "{\"p\":"), 1u);

  write_file(scratch / "mine.html", "<p>my notes</p>\n");
  write_file(scratch / "target.txt", "keep\n");
  fs::create_symlink("target.txt", scratch / "link.html");
  fs::create_directory(scratch / "folder.html");
  // A page of other content, a link, a folder and the batch's own input: each is refused, with its
  // name quoted in the message.
  for (const char* place : {"mine.html", "link.html", "folder.html", "agrees.cif"}) {
    const RunResult run = run_batch(scratch.path(), {"-q", "--report", place, "agrees.cif"});
    EXPECT_EQ(run.status, 2) << place;
    EXPECT_NE(run.standard_error.find(std::string("'") + place + "'"), std::string::npos)
        << run.standard_error;
  }
  EXPECT_EQ(read_file(scratch / "mine.html"), "<p>my notes</p>\n");
  EXPECT_EQ(read_file(scratch / "target.txt"), "keep\n");
  // Looks at the link itself, so a report put in its place would show even though target.txt is
  // unchanged.
  EXPECT_TRUE(fs::is_symlink(scratch / "link.html"));
  EXPECT_TRUE(fs::is_directory(scratch / "folder.html"));
  EXPECT_EQ(read_file(scratch / "agrees.cif"), read_file(kCheckCases / "agrees.cif"));
  // No temporary is left behind by the refusals.
  for (const auto& entry : fs::directory_iterator(scratch.path()))
    EXPECT_NE(entry.path().filename().string().rfind(".lf-", 0), 0u) << entry.path();
}

TEST(BatchReport, AnEmptyNameIsRefused) {
  Scratch scratch;
  // The file x.cif is never made, so the expected message has to come from the option and not from
  // the input.
  const RunResult run = run_batch(scratch.path(), {"--report", "", "x.cif"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.standard_error.find("--report: an empty file name"), std::string::npos);
}

}  // namespace
}  // namespace batch_test

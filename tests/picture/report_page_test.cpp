// The report page: self-contained, its counts and settings, and one record per file whose
// texts cannot end the page's script early.
#include "picture/report_page.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/text_out/writer.hpp"

namespace lf::picture {
namespace {

std::string page_text(const ReportPage& page) {
  StringSink sink;
  {
    // The block is declared before the writer that uses it and so outlives it. The inner scope
    // ends the writer's life before `sink.text` is read, so the text is not taken while a writer
    // is still buffering.
    auto block = std::make_unique<OutputBlock>();
    BufferedWriter out(sink, *block);
    page.write(out);
  }
  return sink.text;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Stepping by one character counts overlapping matches too.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One file for each state of the check: an empty category list means it agrees, a filled one that
// it differs, and no list at all that it was not checked. The tests below rely on these exact
// values.
ReportPage three_files() {
  ReportPage page({"latticefiller-check", "9.9", {{"files and folders", "cifs/ <mine>"}}});
  ReportFile agrees{"a.cif", "complete", 8, 4, std::vector<std::string>{}, "", "", false, ""};
  ReportFile differs{"b.cif",
                     "complete",
                     2,
                     1,
                     std::vector<std::string>{"element", "atoms"},
                     "fixed (element)",
                     "site 1 read as `O-`",
                     true,
                     "{\"s\":\"x\"}"};
  // Written raw into the page's script, this path would close it and open another.
  ReportFile hostile{"</script><script>alert(1)</script>.cif",
                     "failed",
                     std::nullopt,
                     std::nullopt,
                     std::nullopt,
                     "not fixable: no cell",
                     "End of file",
                     true,
                     ""};
  page.add(agrees);
  page.add(differs);
  page.add(hostile);
  return page;
}

TEST(ReportPage, IsOneFileThatFetchesNothing) {
  const std::string html = page_text(three_files());
  // Searching backwards from position 0 can match only there, so this tests how the page begins.
  EXPECT_EQ(html.rfind(kReportPageStart, 0), 0u);
  EXPECT_NE(html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                      "'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src "
                      "data:\">"),
            std::string::npos);
  // The policy's own "script-src" and "img-src" do not trip this search, since a space follows
  // them and not an equals sign.
  for (const char* fetching : {"src=", "href=", "url(http", "@import"})
    EXPECT_EQ(html.find(fetching), std::string::npos) << fetching;
  // 15 is the length of the expected ending, its newline included.
  EXPECT_EQ(html.substr(html.size() - 15), "</body></html>\n");
}

// The three check outcomes add up to the three files, but categories are counted apart from them:
// b.cif counts once under differs and again under element.
TEST(ReportPage, CountsEachOutcomeCategoryAndFix) {
  const std::string html = page_text(three_files());
  EXPECT_NE(html.find("<th scope=\"row\">complete</th><td>2</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">failed</th><td>1</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">agrees</th><td>1</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">differs</th><td>1</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">element</th><td>1</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">not checked</th><td>1</td>"), std::string::npos);
  // Fixes are counted by kind without their details: "fixed (element)" falls under fixed, and "not
  // fixable: no cell" under not fixable.
  EXPECT_NE(html.find("<th scope=\"row\">fixed</th><td>1</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">not fixable</th><td>1</td>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">files and folders</th><td>cifs/ &lt;mine&gt;</td>"),
            std::string::npos);
}

TEST(ReportPage, HoldsOneRecordPerFileWithSortableColumns) {
  const std::string html = page_text(three_files());
  EXPECT_EQ(occurrences(html, "{\"p\":"), 3u);
  // An empty category list stays [], the flag becomes 0 or 1, and an empty drawing text becomes
  // null, which keeps the record valid.
  EXPECT_NE(html.find("{\"p\":\"a.cif\",\"o\":\"complete\",\"n\":8,\"k\":4,\"c\":[],\"f\":\"\","
                      "\"e\":\"\",\"x\":0,\"g\":null}"),
            std::string::npos);
  // The drawing's JSON goes in as it stands, as a nested object and not as a quoted string.
  EXPECT_NE(html.find("\"c\":[\"element\",\"atoms\"],\"f\":\"fixed (element)\",\"e\":\"site 1 "
                      "read as `O-`\",\"x\":1,\"g\":{\"s\":\"x\"}}"),
            std::string::npos);
  // A file without a check has null for its categories, distinct from the [] of one that agrees.
  EXPECT_NE(html.find("\"n\":null,\"k\":null,\"c\":null"), std::string::npos);
  EXPECT_EQ(occurrences(html, "<th scope=\"col\" aria-sort=\"none\"><button type=\"button\""), 7u);
}

TEST(ReportPage, NoTextEndsItsScriptsEarly) {
  const std::string html = page_text(three_files());
  // The page's own scripts: the style, the files and the program; nothing a path says opens or
  // closes another.
  EXPECT_EQ(occurrences(html, "<script"), 3u);
  EXPECT_EQ(occurrences(html, "</script>"), 3u);
  EXPECT_NE(html.find("\\u003c/script\\u003e\\u003cscript\\u003ealert(1)"), std::string::npos);
}

}  // namespace
}  // namespace lf::picture

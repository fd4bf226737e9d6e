// Inputs far larger than any line the converter keeps: a record of a megabyte, a megabyte of
// line ends, many lines before the header. Only the first 80 bytes of a record ever count, so
// each run must end exactly as the same input with its long record cut to 80 bytes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/conversion/latticefiller.hpp"
#include "support/conversion_runs.hpp"

namespace lf {
namespace {

using namespace testing_runs;

constexpr std::size_t kMegabyte = 1 << 20;

std::string last_line(const std::string& text) {
  if (text.size() < 2 || text.back() != '\n') return {};
  std::size_t start = text.rfind('\n', text.size() - 2);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, text.size() - 1 - start);
}

// A complete structure with places for long records: a comment line after the title, a tail
// on the first atom row, and the last row.
std::string structure(const std::string& comment, const std::string& row_tail,
                      const std::string& last_row) {
  return "data_big\n" + comment +
         "\n"
         "_cell_length_a 5.64\n"
         "_cell_length_b 5.64\n"
         "_cell_length_c 5.64\n"
         "_symmetry_equiv_pos_as_xyz\n"
         "'x, y, z'\n"
         "'-x, -y, -z'\n"
         "loop_\n"
         "_atom_site_label\n"
         "_atom_site_fract_x\n"
         "_atom_site_fract_y\n"
         "_atom_site_fract_z\n"
         "Na1 0.0 0.0 0.0" +
         row_tail + "\n" + last_row;
}

TEST(LargeInput, MegabyteRecordCountsOnlyWithItsFirstEightyBytes) {
  const std::string long_comment = "#" + std::string(kMegabyte, 'c');
  const std::string long_tail = std::string(kMegabyte, ' ') + "junk";
  const std::string long_last_row =
      "Cl1 0.5 0.5 0.5 " + std::string(kMegabyte, '9');  // no line end
  struct Case {
    const char* what;
    std::string input;
    std::string cut;  // the same with the long record cut to 80 bytes
  };
  const Case cases[] = {
      {"comment line before the cell", structure(long_comment, "", "Cl1 0.5 0.5 0.5\n"),
       structure(long_comment.substr(0, 80), "", "Cl1 0.5 0.5 0.5\n")},
      {"atom row with a megabyte after z", structure("#", long_tail, "Cl1 0.5 0.5 0.5\n"),
       structure("#", long_tail.substr(0, 80 - 15), "Cl1 0.5 0.5 0.5\n")},
      {"last row without a line end", structure("#", "", long_last_row),
       structure("#", "", long_last_row.substr(0, 80))},
  };
  for (const Case& c : cases) {
    ConvertedRun run = convert_in_memory(c.input);
    ConvertedRun cut = convert_in_memory(c.cut);
    EXPECT_EQ(run.standard_output, cut.standard_output) << c.what;
    EXPECT_EQ(run.outcome.standard_error, "") << c.what;
    EXPECT_EQ(run.outcome.exit_status, 0) << c.what;
    EXPECT_NE(run.standard_output.find("\n    2 atoms in cell\n"), std::string::npos) << c.what;
    EXPECT_EQ(last_line(run.standard_output).substr(0, 7), "$end   ") << c.what;
  }
}

TEST(LargeInput, SingleMegabyteRecordAsTheWholeFile) {
  // A title line of a megabyte: the title keeps columns 6 to 80.
  ConvertedRun title = convert_in_memory("data_" + std::string(kMegabyte, 'x'));
  EXPECT_EQ(title.standard_output, kBannerLine + "$title " + std::string(75, 'x') + "\n" + kNoAbc);
  EXPECT_EQ(title.outcome.standard_error, "STOP no ABC\n");
  EXPECT_EQ(title.outcome.exit_status, 0);

  // A megabyte of bytes that are no text at all, and a megabyte of carriage returns (a
  // million empty records).
  const std::string inputs[] = {
      std::string(kMegabyte, '\0'),
      std::string(kMegabyte, '\xff'),
      std::string(kMegabyte, '\r'),
  };
  for (const std::string& input : inputs) {
    ConvertedRun r = convert_in_memory(input);
    EXPECT_EQ(r.standard_output, kBannerLine + kNoAbc) << int(input[0]);
    EXPECT_EQ(r.outcome.standard_error, "STOP no ABC\n");
    EXPECT_EQ(r.outcome.exit_status, 0);
  }
}

TEST(LargeInput, ManyLinesBeforeTheHeaderChangeNothing) {
  std::string comments;
  for (int k = 0; k < 200000; ++k) comments += "# comment line before the header\r\n";
  const std::string body = structure("#", "", "Cl1 0.5 0.5 0.5\n");
  ConvertedRun plain = convert_in_memory(body);
  ConvertedRun padded = convert_in_memory(comments + body);
  EXPECT_EQ(padded.standard_output, plain.standard_output);
  EXPECT_EQ(padded.outcome.standard_error, "");
  EXPECT_EQ(padded.outcome.exit_status, 0);
  EXPECT_EQ(last_line(padded.standard_output).substr(0, 7), "$end   ");
}

}  // namespace
}  // namespace lf

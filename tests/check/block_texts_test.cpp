// The data blocks of a text, each as the text of a file holding it alone.
#include "check/block_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The field what labels a failure; blocks holds the expected texts in file order.
struct Case {
  std::string what;
  std::string text;
  std::vector<std::string> blocks;
};

// A block runs from the start of its data_ line, indentation included, up to the next one, and
// text before the first belongs to none. Between lines of ';' a data_ line is content, and data_
// as a line's second word starts nothing.
TEST(DataBlockTexts, SplitsAtEachBlockOutsideTextFields) {
  const Case cases[] = {
      {"empty", "", {}},
      {"no block", "_cell_length_a 1\n", {}},
      {"one block, a preamble before it", "# comment\ndata_a\n_x 1\n", {"data_a\n_x 1\n"}},
      {"two blocks", "data_a\n_x 1\n\ndata_b\n_x 2\n", {"data_a\n_x 1\n\n", "data_b\n_x 2\n"}},
      {"any case, indented", "DATA_a\n_x 1\n  Data_b\n_x 2", {"DATA_a\n_x 1\n", "  Data_b\n_x 2"}},
      {"a text field holds no block",
       "data_a\n_t\n;\ndata_inside\n;\ndata_b\n",
       {"data_a\n_t\n;\ndata_inside\n;\n", "data_b\n"}},
      {"a word that only begins so", "data_a\n_x data_b\n", {"data_a\n_x data_b\n"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> got = lf::check::data_block_texts(c.text);
    // The views are copied into strings so that the two vectors can be compared.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.blocks) << c.what;
  }
}

// The name ends at white space, a carriage return included, and may be empty.
TEST(DataBlockName, IsTheRestOfTheFirstWord) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"data_first\n_x 1\n", "first"},
      {"  data_a-b.c # remark\n", "a-b.c"},
      {"data_last", "last"},
      {"data_\n", ""},
      {"DATA_x\r\n", "x"},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(lf::check::data_block_name(text), name) << text;
}

}  // namespace

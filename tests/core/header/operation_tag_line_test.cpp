// Without trace the header scan reads a line's first item only when it may be an
// operation-list tag. The test from the line's first bytes must never miss one: whenever it
// says no, reading the item does not give either tag; and it says yes for every way of writing
// a tag as the first item.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/header/header_scanner.hpp"
#include "core/header/tags.hpp"
#include "core/text_in/free_format.hpp"

namespace lf {
namespace {

LineBuffer line_of(std::string_view text) {
  return LineBuffer(text);
}

TEST(OperationTagLine, TagsAsFirstItemsAreSeen) {
  for (std::string_view tag : kOperationListTags) {
    const std::string t(tag);
    for (const std::string& text : {t, "  " + t, "\t" + t + " x", t + ",", t + "/", t + ";1",
                                    "'" + t + "'", "\"" + t + "\"", "2*" + t, "1*'" + t + "'"}) {
      EXPECT_TRUE(may_name_operation_list(line_of(text))) << text;
    }
    // Indented by blanks and tabs up to and across the sixteen-column stretches the blanks are
    // looked at in.
    for (std::size_t indent : {15, 16, 17, 31, 32, 33, 47, 48}) {
      std::string text(indent, ' ');
      text[indent / 2] = '\t';
      EXPECT_TRUE(may_name_operation_list(line_of(text + t))) << indent;
    }
  }
}

TEST(OperationTagLine, OtherLinesAreNot) {
  for (const char* text :
       {"", "   ", "loop_", "_symmetry_equiv_pos_as_xyz_", "_symmetry_equiv_pos_as_xy",
        "_symmetry_equiv_pos_as_xyz(1)", "x _symmetry_equiv_pos_as_xyz",
        ", _symmetry_equiv_pos_as_xyz", "/_symmetry_equiv_pos_as_xyz", "_cell_length_a 5.4",
        "#_space_group_symop_operation_xyz", "_space_group_symop_operation_xyz.x", "\t\t\t",
        "                                                                               _",
        "                                                                              _s",
        // Cut short at column 80.
        "                                                     _space_group_symop_operation_xyz"}) {
    EXPECT_FALSE(may_name_operation_list(line_of(text))) << text;
  }
}

TEST(OperationTagLine, NoTagIsMissed) {
  std::mt19937_64 random(353535);
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  static constexpr const char* kPieces[] = {"_symmetry_equiv_pos_as_xyz",
                                            "_space_group_symop_operation_xyz",
                                            "_symmetry_",
                                            "_space_group_symop_",
                                            "'",
                                            "\"",
                                            " ",
                                            "\t",
                                            ",",
                                            ";",
                                            "/",
                                            "2*",
                                            "1",
                                            "x",
                                            "(",
                                            "_"};
  for (int round = 0; round < 50000; ++round) {
    std::string text;
    const std::size_t pieces = 1 + pick(5);
    for (std::size_t i = 0; i < pieces; ++i) text += kPieces[pick(std::size(kPieces))];
    const LineBuffer line = line_of(text);
    FixedText<80> word(std::string_view("untouched"));
    const ReadTarget target(word);
    free_format_read_plainly(line.view(), {&target, 1});
    const bool tag = word.equals_padded(kOperationTagXyz) || word.equals_padded(kOperationTagSymop);
    if (tag) {
      ASSERT_TRUE(may_name_operation_list(line)) << '"' << text << '"';
    }
  }
}

}  // namespace
}  // namespace lf

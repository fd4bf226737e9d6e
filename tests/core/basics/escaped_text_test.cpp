// Printed texts read back: what escaped() writes, unescaped() gives back byte for byte.
#include "core/basics/escaped_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lf {
namespace {

using namespace std::string_literals;

TEST(EscapedText, ReadsBackWhatWasWritten) {
  const std::string texts[] = {
      "",
      "plain name.cif",
      "tab\there, line\nfeed, return\r, back\\slash",
      "nul \0 escape \x1b delete \x7f"s,
      "a backslash at the end \\",
  };
  for (const std::string& text : texts) EXPECT_EQ(unescaped(escaped(text)), text) << text;
}

TEST(EscapedText, ABackslashNotBeginningAnEscapeStandsForItself) {
  EXPECT_EQ(unescaped("\\q \\x4 \\xzz \\"), "\\q \\x4 \\xzz \\");
  EXPECT_EQ(unescaped("\\x41\\t"), "A\t");
}

}  // namespace
}  // namespace lf

// JSON and HTML texts from any bytes, and numbers for the drawings.
#include "picture/web_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace lf::picture {
namespace {

struct TextCase {
  // `json` includes the surrounding quotes, which the function adds itself; `html` is bare text.
  std::string in, json, html;
};

class WebText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WebText, IsEscapedForEachFormat) {
  std::string json, html;
  append_json_string(json, GetParam().in);
  append_html_text(html, GetParam().in);
  EXPECT_EQ(json, GetParam().json);
  EXPECT_EQ(html, GetParam().html);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WebText,
    ::testing::Values(
        TextCase{"plain/path.cif", "\"plain/path.cif\"", "plain/path.cif"},
        TextCase{"</script>", "\"\\u003c/script\\u003e\"", "&lt;/script&gt;"},
        TextCase{"a\"b\\c&'", "\"a\\\"b\\\\c\\u0026'\"", "a&quot;b\\c&amp;&#39;"},
        TextCase{"tab\tnl\n\x01", "\"tab\\u0009nl\\u000a\\u0001\"", "tab\tnl\n\xEF\xBF\xBD"},
        // UTF-8 passes; a stray byte, an overlong form, a surrogate and a cut sequence do not.
        TextCase{"\xC3\xA9", "\"\xC3\xA9\"", "\xC3\xA9"},
        TextCase{"\xFF", "\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD"},
        TextCase{"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
                 "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"x\xE2\x82", "\"x\xEF\xBF\xBD\xEF\xBF\xBD\"", "x\xEF\xBF\xBD\xEF\xBF\xBD"}));

struct NumberCase {
  double value;
  // An upper limit, not a fixed width: 0.5 with 5 decimals stays "0.5".
  int decimals;
  std::string text;
};

class Number : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Number, HasNoTrailingZeros) {
  std::string text;
  append_number(text, GetParam().value, GetParam().decimals);
  EXPECT_EQ(text, GetParam().text);
}

// -0.000001 rounds to zero at 5 decimals and must lose its minus sign as well. Only zeros after
// the decimal point are dropped, so 1e6 with no decimals keeps all six. NaN and infinity become
// null because JSON has no number for them.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Number,
    ::testing::Values(NumberCase{0.5, 5, "0.5"}, NumberCase{12.0, 2, "12"},
                      NumberCase{-0.125, 5, "-0.125"}, NumberCase{0.123456, 5, "0.12346"},
                      NumberCase{-0.000001, 5, "0"}, NumberCase{182.264973, 2, "182.26"},
                      NumberCase{std::numeric_limits<double>::quiet_NaN(), 2, "null"},
                      NumberCase{std::numeric_limits<double>::infinity(), 2, "null"},
                      NumberCase{1e6, 0, "1000000"}));

}  // namespace
}  // namespace lf::picture

#pragma once
// Texts for the web formats a drawing and the report are written in: JSON strings and numbers,
// and text within HTML or SVG. Any bytes may come in (paths and evidence quote files); what
// goes out is valid UTF-8, with every byte that is not part of valid UTF-8 replaced.
#include <string>
#include <string_view>

namespace lf::picture {

// `text` as a JSON string, quotes included. '<', '>' and '&' are escaped too, so that the JSON
// can stand inside an HTML <script> element.
void append_json_string(std::string& out, std::string_view text);

// `text` with '&', '<', '>', '"' and '\'' escaped, for element text and attribute values.
void append_html_text(std::string& out, std::string_view text);

// `value` with at most `decimals` decimals and no trailing zeros ("0.5", "12", "-0.125");
// "null" for a value that is not a finite number.
void append_number(std::string& out, double value, int decimals);

}  // namespace lf::picture

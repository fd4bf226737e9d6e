#pragma once
// Small text helpers the tests use to spell out expected lines column by column.
#include <cstdio>
#include <string>
#include <vector>

namespace lf::testing_text {

// The text cut or blank-padded to `width` characters, as a fixed-length field holds it.
inline std::string pad(const std::string& text, std::size_t width) {
  std::string padded = text.substr(0, width);
  padded.resize(width, ' ');
  return padded;
}

// An integer right-aligned in `width` columns.
inline std::string i_field(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

// The last `count` lines of a text whose lines each end in a line feed, without the line feeds.
inline std::vector<std::string> last_lines(const std::string& text, std::size_t count) {
  std::vector<std::string> found;
  std::size_t end = text.size();
  while (found.size() < count && end > 0) {
    std::size_t start = text.rfind('\n', end - 2);
    start = start == std::string::npos ? 0 : start + 1;
    found.insert(found.begin(), text.substr(start, end - 1 - start));
    end = start;
  }
  return found;
}

}  // namespace lf::testing_text

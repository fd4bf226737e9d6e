#pragma once
// Texts from outside (file names above all) as every program prints them: a backslash, a tab,
// a line feed and a carriage return written as \\, \t, \n and \r, any other control character
// (escape, delete, ...) as \xHH, every other byte as it is. So a printed name is one line and
// one table field, sends no codes to a terminal, cannot pass for a line of a report of its own,
// and the exact text can be recovered.
#include <string>
#include <string_view>

namespace lf {

// Hands `text` escaped to `put` (called with std::string_view pieces), allocating nothing, for
// writers that must work when memory has run out.
template <typename Put>
void put_escaped(std::string_view text, Put&& put) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != 0x7f && byte != '\\') continue;
    put(text.substr(plain_from, i - plain_from));
    plain_from = i + 1;
    switch (byte) {
      case '\\':
        put("\\\\");
        break;
      case '\t':
        put("\\t");
        break;
      case '\n':
        put("\\n");
        break;
      case '\r':
        put("\\r");
        break;
      default: {
        const char code[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        put(std::string_view(code, 4));
      }
    }
  }
  put(text.substr(plain_from));
}

inline void append_escaped(std::string_view text, std::string& to) {
  put_escaped(text, [&to](std::string_view piece) { to += piece; });
}

inline std::string escaped(std::string_view text) {
  std::string to;
  to.reserve(text.size());
  append_escaped(text, to);
  return to;
}

}  // namespace lf

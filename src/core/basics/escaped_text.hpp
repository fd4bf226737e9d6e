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

// The text `escaped` was made from: for programs that read back what they printed. A backslash
// not followed by an escape stands for itself.
inline std::string unescaped(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string to;
  to.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.size() >= 2 && rest[0] == '\\') {
      const char kind = rest[1];
      const char plain = kind == '\\'  ? '\\'
                         : kind == 't' ? '\t'
                         : kind == 'n' ? '\n'
                         : kind == 'r' ? '\r'
                                       : 0;
      if (plain != 0) {
        to += plain;
        ++i;
        continue;
      }
      if (kind == 'x' && rest.size() >= 4 && hex(rest[2]) >= 0 && hex(rest[3]) >= 0) {
        to += static_cast<char>(hex(rest[2]) * 16 + hex(rest[3]));
        i += 3;
        continue;
      }
    }
    to += text[i];
  }
  return to;
}

}  // namespace lf

#include "picture/web_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace lf::picture {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence at the start of `text` and its code point; 0 when
// the first byte starts none (a stray continuation byte, an overlong form, a surrogate, a
// value past U+10FFFF, or a sequence cut short).
std::size_t sequence_at(std::string_view text, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Calls `put(code, bytes)` for each character of `text`, with the replacement character (and
// its bytes) for each byte that is no part of valid UTF-8.
template <typename Put>
void each_character(std::string_view text, Put put) {
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = sequence_at(text, code);
    if (length == 0) {
      put(char32_t{0xFFFD}, kReplacement);
      text.remove_prefix(1);
      continue;
    }
    put(code, text.substr(0, length));
    text.remove_prefix(length);
  }
}

void append_escaped_code(std::string& out, char32_t code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
  out += escape;
}

// Characters XML does not allow at all, not even as references.
bool forbidden_in_xml(char32_t code) {
  if (code < 0x20) return code != '\t' && code != '\n' && code != '\r';
  return code == 0xFFFE || code == 0xFFFF;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  each_character(text, [&](char32_t code, std::string_view bytes) {
    switch (code) {
      case '"':
        out += "\\\"";
        return;
      case '\\':
        out += "\\\\";
        return;
      case '<':
      case '>':
      case '&':
        append_escaped_code(out, code);
        return;
      default:
        break;
    }
    if (code < 0x20)
      append_escaped_code(out, code);
    else
      out += bytes;
  });
  out += '"';
}

void append_html_text(std::string& out, std::string_view text) {
  each_character(text, [&](char32_t code, std::string_view bytes) {
    switch (code) {
      case '&':
        out += "&amp;";
        return;
      case '<':
        out += "&lt;";
        return;
      case '>':
        out += "&gt;";
        return;
      case '"':
        out += "&quot;";
        return;
      case '\'':
        out += "&#39;";
        return;
      default:
        break;
    }
    out += forbidden_in_xml(code) ? kReplacement : bytes;
  });
}

void append_number(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[400];  // room for the largest double in full, with its decimals
  const int places = decimals < 0 ? 0 : decimals > 20 ? 20 : decimals;
  const int length = std::snprintf(text, sizeof text, "%.*f", places, value);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) {
    out += "null";
    return;
  }
  std::string_view digits(text, static_cast<std::size_t>(length));
  if (digits.find('.') != std::string_view::npos) {
    while (digits.back() == '0') digits.remove_suffix(1);
    if (digits.back() == '.') digits.remove_suffix(1);
  }
  if (digits == "-0") digits = "0";
  out += digits;
}

}  // namespace lf::picture

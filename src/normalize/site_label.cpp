#include "normalize/site_label.hpp"

namespace lf::normalize {
namespace {

// A parenthesis in column 11 or later of a site row is blanked, with what follows it, before
// the coordinates are read: a label keeps its parentheses within the first ten columns.
constexpr std::size_t kBlankedFrom = 10;

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Characters that end or split a free-format item (blank, comma, semicolon, slash, tab),
// anything outside printable ASCII, and the parentheses (kept to the prefix only).
bool unsafe_inside(char c) {
  return c <= ' ' || c > '~' || c == ',' || c == ';' || c == '/' || c == '(' || c == ')';
}

bool safe_as_is(std::string_view label) {
  // Upper case first: a row beginning with "l", "_" or "#" ends the converter's site list, and
  // one beginning with a quote or a CIF word would be another item altogether.
  if (label.empty() || label[0] < 'A' || label[0] > 'Z') return false;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    if (c <= ' ' || c > '~' || c == ',' || c == ';' || c == '/') return false;
    if ((c == '(' || c == ')') && i >= kBlankedFrom) return false;
  }
  return true;
}

std::string wrapped(std::string_view label, std::string_view element) {
  std::string text(element);
  text += '(';
  for (char c : label) text += unsafe_inside(c) ? '_' : c;
  text += ')';
  return text;
}

}  // namespace

std::string element_from_label(std::string_view label) {
  char first = label.empty() ? ' ' : label[0];
  char second = label.size() < 2 ? ' ' : label[1];
  if ((second >= '0' && second <= '9') || second == '(') second = ' ';
  first = upper(first);
  second = lower(second);
  std::string symbol{first};
  if (second != ' ') symbol += second;
  return symbol;
}

std::string converter_label(std::string_view label, std::string_view element) {
  if (safe_as_is(label) && element_from_label(label) == element) return std::string(label);
  return wrapped(label, element);
}

std::string converter_label(std::string_view label, std::string_view element, std::size_t width) {
  std::string text = converter_label(label, element);
  if (text.size() <= width) return text;
  const std::size_t room = width > element.size() + 2 ? width - element.size() - 2 : 0;
  return wrapped(label.substr(0, room), element);
}

}  // namespace lf::normalize

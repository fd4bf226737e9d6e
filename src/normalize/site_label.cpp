#include "normalize/site_label.hpp"

#include "core/basics/value_characters.hpp"
#include "core/sites/elements.hpp"
#include "core/sites/site_rules.hpp"

namespace lf::normalize {
namespace {

// A parenthesis in the blanked columns of a site row is blanked, with what follows it, before
// the coordinates are read: a label keeps its parentheses before them.
constexpr std::size_t kBlankedFrom = kBlankedFirstColumn - 1;  // 0-based

// Characters that end or split a free-format item, and anything outside printable ASCII.
bool splits_item(char c) {
  return ends_value(c) || c < ' ' || c > '~';
}

// The splitting characters and the parentheses (kept to the prefix only).
bool unsafe_inside(char c) {
  return splits_item(c) || c == '(' || c == ')';
}

// Upper case first: a row beginning with a character that ends the converter's site list would
// end it, and one beginning with a quote or a CIF word would be another item altogether.
bool safe_first(char c) {
  return !ends_site_list(c) && c >= 'A' && c <= 'Z';
}

bool safe_as_is(std::string_view label) {
  if (label.empty() || !safe_first(label[0])) return false;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    if (splits_item(c)) return false;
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
  std::string symbol(label_symbol(label).view());
  while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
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

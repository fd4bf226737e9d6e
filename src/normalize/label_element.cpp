/*
 * Turns the leading letters of a label into an element symbol, giving them element case first and
 * letting gemmi's table decide whether they name one.
 */
#include "normalize/label_element.hpp"

#include <gemmi/elem.hpp>

namespace lf::normalize {
namespace {

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool names_water(std::string_view label) {
  return label.size() >= 3 && lower(label[0]) == 'w' && lower(label[1]) == 'a' &&
         lower(label[2]) == 't';
}

std::optional<std::string> element_named(const std::string& symbol) {
  const gemmi::Element element(symbol.c_str());
  // gemmi gives El::X for a symbol it does not know, which sends the caller on from two letters to
  // one.
  if (element == gemmi::El::X) return std::nullopt;
  return std::string(element.name());
}

}  // namespace

std::optional<std::string> element_from_label_prefix(std::string_view label) {
  // Asked before the table: "Wa" names no element, so "Wat1" would otherwise end as "W", tungsten.
  if (names_water(label)) return "O";
  if (label.empty() || !is_letter(label[0])) return std::nullopt;
  const std::string one(1, upper(label[0]));
  if (label.size() >= 2 && is_letter(label[1]))
    if (auto two = element_named(one + lower(label[1]))) return two;
  return element_named(one);
}

}  // namespace lf::normalize

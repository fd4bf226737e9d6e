#pragma once
// Site labels the converter reads the right element from.
#include <string>
#include <string_view>

namespace lf::normalize {

// The element the converter takes from a label (its own rule, label_symbol), without blanks.
std::string element_from_label(std::string_view label);

// `label` itself when the converter reads `element` from it and it is one safe item of a row;
// otherwise `element` followed by the label in parentheses ("O(OW1)", "Si(T1)"), any character
// that would split, end or quote the row's items replaced by "_".
std::string converter_label(std::string_view label, std::string_view element);

// The same, shortened so that the label has at most `width` characters (never less than the
// element and its parentheses); the original label's start is kept.
std::string converter_label(std::string_view label, std::string_view element, std::size_t width);

}  // namespace lf::normalize

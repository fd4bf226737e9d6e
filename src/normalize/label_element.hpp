#pragma once
// The element of a site that has no type symbol, guessed from its label as people write them.
#include <optional>
#include <string>
#include <string_view>

namespace lf::normalize {

// The element symbol ("O", "Ca", "D") a label's prefix names: labels beginning with "Wat"
// (water) name O; otherwise the first two letters when they name an element, else the first
// letter ("Ob1", "OW1" and "Oll" are O, "HN1" H, "KK1" K, "Ca1" Ca, "D" and "Dw" deuterium).
// Nothing when neither names one.
std::optional<std::string> element_from_label_prefix(std::string_view label);

}  // namespace lf::normalize

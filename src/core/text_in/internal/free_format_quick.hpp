#pragma once
// The shortcuts of the free-format reading: plain decimals and plain words taken straight from
// the text, the rest handed over to the plain reading (core/text_in/free_format.hpp), which is also
// the reference they are compared with.
#include <span>
#include <string_view>

#include "core/text_in/free_format.hpp"

namespace lf::internal {

ReadResult free_format_read_quickly(std::string_view text, std::span<const ReadTarget> targets);

// One value into one target: a plain word or decimal at the front taken by the shortcuts of
// the free-format reading without its walk over targets, anything else by that reading.
ReadResult read_first_value_quickly(std::string_view text, const ReadTarget& target);

// One real from an 8-character item: a plain decimal that fills the item up to blanks taken
// from its bytes at once, anything else by the shortcuts above.
ReadResult read_item_real_quickly(const FixedText<8>& item, double& value);

}  // namespace lf::internal

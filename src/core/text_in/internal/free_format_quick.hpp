#pragma once
// The shortcuts of the free-format reading: plain decimals and plain words taken straight from
// the text, the rest handed over to the plain reading (core/text_in/free_format.hpp), which is also
// the reference they are compared with.
#include <span>
#include <string_view>

#include "core/text_in/free_format.hpp"

namespace lf::internal {

ReadResult free_format_read_quickly(std::string_view text, std::span<const ReadTarget> targets);

}  // namespace lf::internal

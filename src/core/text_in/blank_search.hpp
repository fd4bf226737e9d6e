#pragma once
// Where the blanks at the end of a text begin: lines are mostly blanks after their last item,
// and walking them one by one from the end costs more than the rest of the line.
#include <cstddef>
#include <string_view>

namespace lf {

// The index of the last byte of `text` that is not a blank (' '), or npos when there is none.
// The door: sixteen bytes at a time where the processor offers it, or in a plain build
// (core/basics/plain_build.hpp) the plain search below.
std::size_t last_not_blank(std::string_view text);

// The same by std::string_view::find_last_not_of: the reference.
std::size_t last_not_blank_plainly(std::string_view text);

}  // namespace lf

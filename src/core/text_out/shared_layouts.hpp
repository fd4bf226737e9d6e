#pragma once
// The layouts that lines of several phases share.
#include "core/text_out/layout.hpp"

namespace lf {

inline constexpr auto kOneText = layout<"(a)">;
inline constexpr auto kTwoTexts = layout<"(2a)">;
// Up to nine texts on one line: the check lines that echo part of an input line.
inline constexpr auto kCheckLine = layout<"(9a)">;
// A trace line with a read status and the word read: tag, ios, ">>", word, "<<".
inline constexpr auto kTraceWord = layout<"(a,i3,3a)">;
// A count and the text after it.
inline constexpr auto kCountLine = layout<"(i5,a)">;

}  // namespace lf

#pragma once
// A compressed input (NAME.cif.gz) taken as the text it holds: the batch, the check and the
// Python module convert, check and fix that text as they would the uncompressed file.
#include <cstddef>

#include "core/text_in/held_input.hpp"

namespace lf::batch {

// The most text one compressed input may hold; more is refused (a few inputs are held at once).
inline constexpr std::size_t kLargestCompressedText = std::size_t{256} << 20;

// Replaces the held bytes of a compressed input with the text they hold, at most `limit` bytes.
// An input that could not be held whole, or whose data is damaged or cut short, holds no text
// and the reason in `held.failure`: its conversion fails at its first read, as at a failed
// read, and its check finds it unreadable.
void hold_compressed_text(HeldInput& held, std::size_t limit = kLargestCompressedText);

}  // namespace lf::batch

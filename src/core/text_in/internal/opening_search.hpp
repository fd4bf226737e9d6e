#pragma once
// Whether a range of a line's columns may hold a "(", asked sixteen bytes at a time (SSE2). It
// is inline so that a caller's constant range is searched without a loop: most lines hold none,
// and for them this is all the blanking does.
#include <cstddef>

#include "core/text_in/line_reader.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf::internal {

// False only when columns first..last (1-based, inclusive, at least sixteen of them) hold no
// "(": the last sixteen bytes are looked at overlapping the ones before. True for a shorter
// range, which the caller searches in full.
inline bool may_hold_opening(const LineBuffer& line, int first, int last) {
#if defined(__SSE2__)
  const char* const range = line.data() + (first - 1);
  const auto length = static_cast<std::size_t>(last - first + 1);
  if (length < 16) return true;
  const __m128i opening = _mm_set1_epi8('(');
  const auto openings_at = [range, opening](std::size_t offset) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(range + offset)),
                          opening);
  };
  __m128i found = openings_at(length - 16);
  for (std::size_t offset = 0; offset + 16 < length; offset += 16)
    found = _mm_or_si128(found, openings_at(offset));
  return _mm_movemask_epi8(found) != 0;
#else
  (void)line;
  (void)first;
  (void)last;
  return true;
#endif
}

// The blanking from the first "(" of columns first..last on.
void blank_from_first_opening(LineBuffer& line, int first, int last);

}  // namespace lf::internal

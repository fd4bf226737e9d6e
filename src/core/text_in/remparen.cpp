#include "core/text_in/remparen.hpp"

#include <cstring>

#include "core/basics/plain_build.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf {
namespace {

// Blanks the stretches of columns from..last, `from` being a "(" or a column before the first.
void blank_stretches(LineBuffer& line, int from, int last) {
  bool open = false;
  for (int c = from; c <= last; ++c) {
    char& ch = line.column(c);
    if (ch == '(') open = true;
    if (!open) continue;
    if (ch == ')') open = false;
    ch = ' ';
  }
}

// Whether columns first..last may hold a "(": false only when sixteen bytes at a time (the last
// sixteen overlapping the ones before) show none, as most lines have none.
bool may_hold_opening(const LineBuffer& line, int first, int last) {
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
  return true;
#endif
}

// The blanking from the first "(" of the range on; apart, so that the search before it, which
// nearly every line ends with, needs none of its set-up.
[[gnu::noinline]] void blank_from_first_opening(LineBuffer& line, int first, int last) {
  const char* const range = line.data() + (first - 1);
  const void* opening = std::memchr(range, '(', static_cast<std::size_t>(last - first + 1));
  if (opening == nullptr) return;
  blank_stretches(line, first + static_cast<int>(static_cast<const char*>(opening) - range), last);
}

}  // namespace

void remparen_plainly(LineBuffer& line, int first, int last) {
  blank_stretches(line, first, last);
}

void remparen(LineBuffer& line, int first, int last) {
  if constexpr (kPlainBuild) return remparen_plainly(line, first, last);
  if (first > last || !may_hold_opening(line, first, last)) return;
  blank_from_first_opening(line, first, last);
}

}  // namespace lf

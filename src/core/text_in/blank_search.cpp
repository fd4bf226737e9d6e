#include "core/text_in/blank_search.hpp"

#include <bit>
#include <cstdint>

#include "core/basics/plain_build.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf {
namespace {

// From the end, sixteen bytes at a time; the stretch at the front may overlap the one
// after it, so that every load lies within the text. Shorter texts go byte by byte.
std::size_t last_not_blank_quickly(std::string_view text) {
#if defined(__SSE2__)
  if (text.size() >= 16) {
    const auto not_blank_in = [&text](std::size_t at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      return ~static_cast<std::uint32_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))) &
             0xFFFFu;
    };
    std::size_t at = text.size();
    do {
      at = at >= 16 ? at - 16 : 0;
      if (const std::uint32_t found = not_blank_in(at); found != 0)
        return at + 31 - static_cast<std::size_t>(std::countl_zero(found));
    } while (at > 0);
    return std::string_view::npos;
  }
#endif
  for (std::size_t i = text.size(); i > 0; --i)
    if (text[i - 1] != ' ') return i - 1;
  return std::string_view::npos;
}

}  // namespace

std::size_t last_not_blank(std::string_view text) {
  if constexpr (kPlainBuild) return last_not_blank_plainly(text);
  return last_not_blank_quickly(text);
}

std::size_t last_not_blank_plainly(std::string_view text) {
  return text.find_last_not_of(' ');
}

}  // namespace lf

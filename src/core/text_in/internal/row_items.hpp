#pragma once
// The items of a row's first 64 columns, found from bit masks of its bytes worked out sixteen at
// a time (SSE2), and whether any byte among them would make that plain split wrong.
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf::internal {

// The columns the masks cover, and the bytes a text must hold past them so that eight bytes can
// be loaded at any item's start within them.
inline constexpr std::size_t kMaskedColumns = 64;
inline constexpr std::size_t kMaskedTextSize = kMaskedColumns + 8;
// A text of the masked columns and one stretch of sixteen bytes more: a line.
inline constexpr std::size_t kMaskedLineSize = kMaskedColumns + 16;

#if defined(__SSE2__)
inline constexpr bool kRowItemMasks = std::endian::native == std::endian::little;

inline std::uint64_t mask_bits(__m128i m) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
}

// One bit a column (column k is bit k) for the blanks among the kMaskedColumns bytes at `text`.
inline std::uint64_t blank_columns(const char* text) {
  std::uint64_t blanks = 0;
  for (std::size_t k = 0; k < kMaskedColumns; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
    blanks |= mask_bits(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))))
              << k;
  }
  return blanks;
}

// Whether any column below those set in `columns` (a mask of columns from the first on) holds a
// byte that a plain split would misread: a separator, a slash or a repeat's star ends or
// repeats a value, and a quote may open one. The sixteen-byte stretches past them are not read.
inline bool holds_special(const char* text, std::uint64_t columns) {
  for (std::size_t k = 0; k < kMaskedColumns; k += 16) {
    if ((columns >> k) == 0) break;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
    const auto same = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i found =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(same(','), same(';')), same('/')),
                     _mm_or_si128(_mm_or_si128(same('*'), same('\'')), same('"')));
    if (((mask_bits(found) << k) & columns) != 0) return true;
  }
  return false;
}
// Whether a text of kMaskedLineSize bytes at `text` holds only blanks from `column` (below
// kMaskedColumns) on, its masked columns' blanks being `blanks`.
inline bool blank_from(const char* text, std::uint64_t blanks, unsigned column) {
  if ((~blanks >> column) != 0) return false;
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + kMaskedColumns));
  return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')))) == 0xFFFF;
}
#else
inline constexpr bool kRowItemMasks = false;
#endif

// An item: its first column and the column after it.
struct RowItem {
  unsigned start;
  unsigned end;
};

// The items one after another, as runs of bytes that are not blanks: the k-th column where a
// run starts goes with the k-th column where one ends. An item that reaches the last masked
// column has no end there, and neither has any item after it: its end reads as that column.
inline constexpr unsigned kLastMaskedColumn = kMaskedColumns - 1;

class RowItemSplit {
 public:
  explicit RowItemSplit(std::uint64_t blanks)
      : starts_(~blanks & after_blank(blanks)), ends_(blanks & ~after_blank(blanks)) {}

  // The columns that follow a blank, the first column among them: a run starts where a byte
  // that is no blank follows one, and ends at a blank that follows no blank.
  static std::uint64_t after_blank(std::uint64_t blanks) { return (blanks << 1) | 1; }

  RowItem next() {
    const RowItem item{first_column(starts_), first_column(ends_)};
    starts_ &= starts_ - 1;
    ends_ &= ends_ - 1;
    return item;
  }

  // Where the item `ahead` items after the next one ends, without taking any.
  unsigned end_ahead(std::size_t ahead) const {
    std::uint64_t ends = ends_;
    for (std::size_t k = 0; k < ahead; ++k) ends &= ends - 1;
    return first_column(ends);
  }

 private:
  static unsigned first_column(std::uint64_t columns) {
    constexpr std::uint64_t kLast = std::uint64_t{1} << kLastMaskedColumn;
    return static_cast<unsigned>(std::countr_zero(columns | kLast));
  }

  std::uint64_t starts_;
  std::uint64_t ends_;
};

}  // namespace lf::internal

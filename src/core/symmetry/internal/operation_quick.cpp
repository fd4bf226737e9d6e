#include "core/symmetry/internal/operation_quick.hpp"

#include <bit>
#include <cstring>

#include "core/symmetry/internal/row_table.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf::internal {
namespace {

// The columns whose blanks and apostrophes are found as bits of one word.
constexpr int kWordColumns = 64;
// The operation ends at column 70 at the latest; the quick reading takes only lines that leave
// the columns from the word's end to there blank.
constexpr int kLastColumn = 70;

struct ColumnBits {
  std::uint64_t blanks = 0;  // bit i: column i + 1 holds a blank
  std::uint64_t quotes = 0;  // bit i: column i + 1 holds an apostrophe
  std::uint64_t commas = 0;  // bit i: column i + 1 holds a comma
};

ColumnBits column_bits(const char* columns) {
  ColumnBits bits;
#if defined(__SSE2__)
  const auto load = [columns](int at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + at));
  };
  // Most lines end within their first 32 columns: when the next 32 are blank, they are blanks
  // in the masks without being looked at one class after another.
  const __m128i blank = _mm_set1_epi8(' ');
  const bool short_line =
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(load(32), blank),
                                      _mm_cmpeq_epi8(load(48), blank))) == 0xFFFF;
  const int looked_at = short_line ? 32 : kWordColumns;
  if (short_line) bits.blanks = ~std::uint64_t{0} << 32;
  for (int at = 0; at < looked_at; at += 16) {
    const __m128i bytes = load(at);
    const auto equal_to = [&bytes](char c) {
      return static_cast<std::uint64_t>(
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)))));
    };
    bits.blanks |= equal_to(' ') << at;
    bits.quotes |= equal_to('\'') << at;
    bits.commas |= equal_to(',') << at;
  }
#else
  for (int i = 0; i < kWordColumns; ++i) {
    bits.blanks |= std::uint64_t{columns[i] == ' '} << i;
    bits.quotes |= std::uint64_t{columns[i] == '\''} << i;
    bits.commas |= std::uint64_t{columns[i] == ','} << i;
  }
#endif
  return bits;
}

bool blank_after_word(const char* columns) {
  static constexpr char kBlanks[kLastColumn - kWordColumns] = {' ', ' ', ' ', ' ', ' ', ' '};
  return std::memcmp(columns + kWordColumns, kBlanks, sizeof kBlanks) == 0;
}

// The bits of the columns before index i (0 to 64).
constexpr std::uint64_t below(int i) {
  return i >= kWordColumns ? ~std::uint64_t{0} : (std::uint64_t{1} << i) - 1;
}

// The columns the parsing mode examines that hold something, and what the search for the
// opening apostrophe found on the way.
struct Expression {
  std::uint64_t filled;
  bool quoted;
  bool op_num;
};

Expression expression_of(const ColumnBits& bits) {
  const std::uint64_t filled = ~bits.blanks;
  // No apostrophe: the whole line is the expression. Any non-blank column is followed by a
  // blank (columns 65 to 70 are blank), which marks the line as numbered.
  if (bits.quotes == 0) return {filled, false, filled != 0};
  const int opening = std::countr_zero(bits.quotes);
  const std::uint64_t before = below(opening);
  const std::uint64_t lead = filled & before;
  // Numbered: a blank after the first non-blank column in front of the apostrophe (that column
  // is at most the 63rd, so the shift stays in the word).
  const bool numbered =
      lead != 0 && (bits.blanks & before & ~below(std::countr_zero(lead) + 1)) != 0;
  const std::uint64_t after = ~below(opening + 1);
  const std::uint64_t closing = bits.quotes & after;
  const std::uint64_t inside =
      after & (closing != 0 ? below(std::countr_zero(closing)) : ~std::uint64_t{0});
  return {filled & inside, true, numbered};
}

// The parsing mode over the filled columns of the expression, one at a time.
bool read_expression(const char* columns, std::uint64_t filled, ParsedOperation& parsed) {
  ExpressionReading reading(parsed);
  for (; filled != 0; filled &= filled - 1)
    if (!reading.take(static_cast<unsigned char>(columns[std::countr_zero(filled)]))) return false;
  return true;
}

}  // namespace

bool parse_operation_quickly(const LineBuffer& line, ParsedOperation& parsed) {
  const char* columns = line.data();
  if (!blank_after_word(columns)) return false;
  const ColumnBits bits = column_bits(columns);
  const Expression expression = expression_of(bits);
  parsed.quoted = expression.quoted;
  parsed.op_num = expression.op_num;
  return read_known_rows(columns, expression.filled, bits.commas, parsed) ||
         read_expression(columns, expression.filled, parsed);
}

}  // namespace lf::internal

#include "core/symmetry/internal/row_table.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "core/symmetry/internal/expression_reading.hpp"

namespace lf::internal {
namespace {

constexpr int kColumnsInWord = 64;
constexpr int kSlotBits = 12;
constexpr int kSlots = 1 << kSlotBits;

constexpr std::uint64_t packed(std::string_view text) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  return word;
}

constexpr unsigned slot_of(std::uint64_t text) {
  return static_cast<unsigned>((text * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));
}

// A row text built when compiling.
struct RowText {
  char bytes[kLongestRow] = {};
  std::size_t size = 0;
  constexpr RowText operator+(std::string_view more) const {
    RowText longer = *this;
    for (char c : more) longer.bytes[longer.size++] = c;
    return longer;
  }
  constexpr std::string_view view() const { return {bytes, size}; }
};

struct Table {
  std::array<std::uint64_t, kSlots> texts{};  // 0 for an empty slot
  std::array<RowEffect, kSlots> effects{};

  // Files `text` with its effect, read as a first row; open addressing, one slot after another.
  constexpr void add(const RowText& row) {
    ParsedOperation parsed;
    ExpressionReading reading(parsed);
    for (char c : row.view())
      if (!reading.take(static_cast<unsigned char>(c))) return;
    if (reading.row() != 1) return;
    const std::uint64_t text = packed(row.view());
    unsigned slot = slot_of(text);
    while (texts[slot] != 0) {
      if (texts[slot] == text) return;
      slot = (slot + 1) % kSlots;
    }
    texts[slot] = text;
    RowEffect& effect = effects[slot];
    for (int c = 0; c < 3; ++c) effect.coefficients[c] = parsed.coefficients[0][c];
    effect.twelfths = parsed.trans_twelfths[0];
    effect.last_letter = parsed.last_letter;
    effect.size = static_cast<std::int32_t>(row.size);
  }
};

constexpr std::string_view kLetters[] = {"x", "y", "z", "X", "Y", "Z"};
constexpr std::string_view kSmallLetters[] = {"x", "y", "z"};
constexpr std::string_view kSigns[] = {"", "-", "+"};
constexpr std::string_view kJoins[] = {"-", "+"};
constexpr std::string_view kFractions[] = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6", "5/6"};

// The forms: a letter; a letter and a fraction in either order; two small letters, alone or
// followed by a fraction (the hexagonal settings); each with or without a sign in front.
constexpr Table kTable = [] {
  Table table;
  for (std::string_view sign : kSigns) {
    const RowText front = RowText{} + sign;
    for (std::string_view letter : kLetters) {
      table.add(front + letter);
      for (std::string_view join : kJoins) {
        for (std::string_view fraction : kFractions) {
          table.add(front + letter + join + fraction);
          table.add(front + fraction + join + letter);
        }
      }
    }
    for (std::string_view first : kSmallLetters) {
      for (std::string_view join : kJoins) {
        for (std::string_view second : kSmallLetters) {
          const RowText pair = front + first + join + second;
          table.add(pair);
          for (std::string_view fraction_join : kJoins)
            for (std::string_view fraction : kFractions) table.add(pair + fraction_join + fraction);
        }
      }
    }
  }
  return table;
}();

[[gnu::always_inline]] inline const RowEffect* known_row(std::uint64_t text, int size) {
  for (unsigned slot = slot_of(text); kTable.texts[slot] != 0; slot = (slot + 1) % kSlots)
    if (kTable.texts[slot] == text)
      return kTable.effects[slot].size == size ? &kTable.effects[slot] : nullptr;
  return nullptr;
}

// The bits of the columns below the one bit of `bit`, and above it.
constexpr std::uint64_t below_bit(std::uint64_t bit) {
  return bit - 1;
}
constexpr std::uint64_t above_bit(std::uint64_t bit) {
  return ~(bit | (bit - 1));
}

// The effect of one row's columns (kept inline: it is most of the reading of a line): none unless
// they are one run of at most kLongestRow columns whose text the table knows.
[[gnu::always_inline]] inline const RowEffect* known_row_at(const char* columns,
                                                            std::uint64_t row) {
  if (row == 0 || ((row + (row & -row)) & row) != 0) return nullptr;
  const int start = std::countr_zero(row);
  const int size = kColumnsInWord - std::countl_zero(row) - start;
  if (size > kLongestRow) return nullptr;
  std::uint64_t text;
  std::memcpy(&text, columns + start, sizeof text);  // within the 80 columns: start < 64
  return known_row(text & (~std::uint64_t{0} >> (64 - 8 * size)), size);
}

// The first row of a line without apostrophes may begin with the operation's number, which the
// parser reads as characters of that row: digits set the fraction state (that the row's own
// numerator replaces) and open the row (as its first letter or fraction does anyway), and the
// other digits are not reported in the first row. So digits and blanks in front of the row's
// last run of columns leave that run's effect as it is.
const RowEffect* known_first_row_at(const char* columns, std::uint64_t row) {
  const std::uint64_t lowest = row & -row;
  if (((row + lowest) & row) != 0) {
    // Not one run: the last one, if only digits stand in front of it.
    const std::uint64_t gap = std::bit_floor(~row & (std::bit_floor(row) - 1) & ~(lowest - 1));
    for (std::uint64_t number = row & (gap - 1); number != 0; number &= number - 1) {
      const char c = columns[std::countr_zero(number)];
      if (c < '0' || c > '9') return nullptr;
    }
    row &= ~(gap | (gap - 1));
  }
  return known_row_at(columns, row);
}

}  // namespace

bool read_known_rows(const char* columns, std::uint64_t filled, std::uint64_t commas,
                     ParsedOperation& parsed) {
  commas &= filled;
  const std::uint64_t first = commas & -commas;
  const std::uint64_t rest = commas ^ first;
  const std::uint64_t second = rest & -rest;
  if (first == 0 || second == 0 || rest != second) return false;
  const RowEffect* effects[3] = {
      known_first_row_at(columns, filled & below_bit(first)),
      known_row_at(columns, filled & above_bit(first) & below_bit(second)),
      known_row_at(columns, filled & above_bit(second)),
  };
  if (effects[0] == nullptr || effects[1] == nullptr || effects[2] == nullptr) return false;
  for (int r = 0; r < 3; ++r) {
    std::memcpy(parsed.coefficients[r], effects[r]->coefficients, sizeof parsed.coefficients[r]);
    parsed.trans_twelfths[r] = effects[r]->twelfths;
  }
  parsed.last_letter = effects[2]->last_letter;
  return true;
}

}  // namespace lf::internal

#pragma once
// The parsing mode of the expression parser for a line that writes nothing: one non-blank
// character at a time, by the parser's rules (core/symmetry/expression_parser.cpp), declining at
// what would make it write. Usable when compiling, so that tables of whole rows can be worked
// out by the same rules.
#include <array>
#include <cstdint>

#include "core/symmetry/internal/fraction_steps.hpp"

namespace lf::internal {

// What the parser leaves in the run record for one line.
struct ParsedOperation {
  std::int32_t coefficients[3][3] = {};  // [row][letter]
  std::int32_t trans_twelfths[3] = {};
  bool op_num = false;
  bool quoted = false;           // an opening apostrophe was found: the line counts as quoted
  std::int32_t last_letter = 0;  // 1, 2 or 3 for the last x, y or z read; 0 when none was
};

class ExpressionReading {
 public:
  constexpr explicit ExpressionReading(ParsedOperation& parsed) : parsed_(parsed) {}

  // One character of the expression that is not a blank (blanks change nothing here). False
  // at what would write a warning (a fifth, an unrecognised character from the second row on)
  // or open a fourth row; the reading is then of no meaning.
  constexpr bool take(unsigned char c) {
    const Kind kind = kKinds[c];
    switch (kind) {
      case kComma:
        if (row_ == 3) return false;
        ++row_;
        sign_ = 1;
        ish_ = 0;
        return true;
      case kMinus:
        sign_ = -1;
        return true;
      case kPlus:
        sign_ = 1;
        return true;
      case kX:
      case kY:
      case kZ:
        open_row();
        parsed_.last_letter = kind - kX + 1;
        parsed_.coefficients[row_ - 1][kind - kX] = sign_;
        return true;
      case kOne:
        ish_ = 1;
        open_row();
        return true;
      case kDigit:
        if (ish_ >= 0) {
          ish_ = c - '0';
          return true;
        }
        if (c == '5') return false;  // a fifth is reported
        ish_ = completed_twelfths(ish_, c - '0');
        open_row();
        parsed_.trans_twelfths[row_ - 1] = sign_ * ish_;
        return true;
      case kSlash:
        ish_ = after_slash(ish_);
        return true;
      case kOther:
        return row_ < 2;  // reported from the second row on
    }
    return false;
  }

  // The row being read: 0 before the first has begun.
  constexpr std::int32_t row() const { return row_; }

 private:
  // What a character does; the switch over these few dense values is one jump through a
  // table, where a switch over the characters themselves is a chain of tests.
  enum Kind : std::uint8_t { kOther, kComma, kMinus, kPlus, kX, kY, kZ, kOne, kDigit, kSlash };

  static constexpr std::array<Kind, 256> kKinds = [] {
    std::array<Kind, 256> kinds{};
    kinds[','] = kComma;
    kinds['-'] = kMinus;
    kinds['+'] = kPlus;
    kinds['x'] = kinds['X'] = kX;
    kinds['y'] = kinds['Y'] = kY;
    kinds['z'] = kinds['Z'] = kZ;
    kinds['1'] = kOne;
    for (char d = '2'; d <= '6'; ++d) kinds[static_cast<unsigned char>(d)] = kDigit;
    kinds['/'] = kSlash;
    return kinds;
  }();

  constexpr void open_row() {
    if (row_ == 0) row_ = 1;
  }

  ParsedOperation& parsed_;
  std::int32_t row_ = 0;
  std::int32_t sign_ = 1;
  std::int32_t ish_ = 0;
};

}  // namespace lf::internal

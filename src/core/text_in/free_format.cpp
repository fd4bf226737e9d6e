#include "core/text_in/free_format.hpp"

#include <cstring>

#include "core/basics/ascii.hpp"
#include "core/basics/plain_build.hpp"
#include "core/basics/value_characters.hpp"
#include "core/text_in/internal/free_format_quick.hpp"
#include "core/text_in/real_syntax.hpp"

namespace lf {
namespace {

// One value as written in the text: where it stands, and whether it is quoted.
struct Value {
  std::string_view raw;  // unquoted token, or the inside of the quotes (doubled marks kept)
  char quote = 0;
  bool null = false;
};

class Scanner {
 public:
  Scanner(std::string_view text, std::size_t pos) : text_(text), pos_(pos) {}

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }

  // A repeat prefix r* with r at least 1; returns the count or 0 when there is none.
  std::uint64_t repeat_prefix() {
    std::size_t end = pos_;
    while (end < text_.size() && is_digit(text_[end])) ++end;
    if (end == pos_ || end >= text_.size() || text_[end] != '*') return 0;
    std::uint64_t count = 0;
    for (std::size_t i = pos_; i < end; ++i) {
      count = count * 10 + static_cast<std::uint64_t>(text_[i] - '0');
      if (count > (1ull << 40)) count = 1ull << 40;  // more than any read has targets
    }
    if (count == 0) return 0;
    pos_ = end + 1;
    return count;
  }

  bool value_ends_here() const { return at_end() || ends_value(peek()); }

  // Reads a quoted value starting at the opening mark; false when the closing mark is not
  // followed by a separator. A value without a closing mark runs to the end of the text.
  bool quoted(Value& value) {
    char mark = text_[pos_++];
    std::size_t start = pos_;
    while (!at_end()) {
      if (peek() == mark) {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == mark) {
          pos_ += 2;
          continue;
        }
        value = {text_.substr(start, pos_ - start), mark};
        ++pos_;
        return value_ends_here();
      }
      ++pos_;
    }
    value = {text_.substr(start), mark};
    return true;
  }

  Value unquoted() {
    std::size_t start = pos_;
    while (!at_end() && !ends_value(peek())) ++pos_;
    return {text_.substr(start, pos_ - start)};
  }

  // After a value: blanks, then at most one comma or semicolon with the blanks after it.
  // Returns true when a slash ends the read.
  bool after_value() {
    skip_blanks();
    if (at_end()) return false;
    if (peek() == '/') return true;
    if (peek() == ',' || peek() == ';') {
      ++pos_;
      skip_blanks();
    }
    return false;
  }

  bool take_separator() {
    if (!at_end() && (peek() == ',' || peek() == ';')) {
      ++pos_;
      return true;
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t pos_;
};

// A text value, copied and padded with blanks; a doubled quotation mark inside quotes stands
// for one.
void store_text(const Value& value, const ReadTarget& target) {
  std::string_view raw = value.raw;
  std::size_t n = 0;
  for (std::size_t i = 0; i < raw.size() && n < target.length; ++i) {
    target.text[n++] = raw[i];
    if (value.quote && raw[i] == value.quote && i + 1 < raw.size() && raw[i + 1] == value.quote)
      ++i;
  }
  if (n < target.length) std::memset(target.text + n, ' ', target.length - n);
}

// Gives the value to one target; false when it is not a valid real for a real target.
bool store(const Value& value, const ReadTarget& target) {
  if (value.null) return true;
  if (target.kind == ReadTarget::Kind::kText) {
    store_text(value, target);
    return true;
  }
  if (value.quote) return false;
  auto real = parse_real(value.raw);
  if (!real) return false;
  *target.real = *real;
  return true;
}

ReadFailure failure_for(const ReadTarget& target) {
  return target.kind == ReadTarget::Kind::kReal ? ReadFailure::kBadReal
                                                : ReadFailure::kInvalidString;
}

}  // namespace

ReadResult free_format_read_from(std::string_view text, std::size_t position,
                                 std::span<const ReadTarget> targets, std::size_t first) {
  Scanner scan(text, position);
  Value repeated;
  std::uint64_t repeats_left = 0;
  for (std::size_t index = first; index < targets.size(); ++index) {
    const ReadTarget& target = targets[index];
    int item = static_cast<int>(index) + 1;
    if (repeats_left > 0) {
      --repeats_left;
      if (!store(repeated, target)) return {kReadBad, ReadFailure::kBadReal, item};
      if (repeats_left == 0 && index + 1 < targets.size() && scan.after_value()) return {};
      continue;
    }
    scan.skip_blanks();
    if (scan.at_end()) return {kReadEnd, ReadFailure::kEndOfText, item};
    char c = scan.peek();
    if (c == '/') return {};
    if (scan.take_separator()) continue;  // a null value
    std::uint64_t count = scan.repeat_prefix();
    Value value;
    if (count > 0 && scan.value_ends_here()) {
      value.null = true;
    } else if (!scan.at_end() && (scan.peek() == '\'' || scan.peek() == '"')) {
      // A quoted value is never a real, so a real target reports a bad real even when the
      // closing mark is misplaced.
      if (!scan.quoted(value)) return {kReadBad, failure_for(target), item};
    } else {
      value = scan.unquoted();
    }
    if (!store(value, target)) return {kReadBad, failure_for(target), item};
    if (count > 1) {
      repeated = value;
      repeats_left = count - 1;
      continue;
    }
    // What follows the last value (a slash, or the blanks that pad a line) cannot change the
    // outcome, so it is not looked at.
    if (index + 1 < targets.size() && scan.after_value()) return {};
  }
  return {};
}

ReadResult free_format_read_plainly(std::string_view text, std::span<const ReadTarget> targets) {
  return free_format_read_from(text, 0, targets, 0);
}

ReadResult free_format_read(std::string_view text, std::span<const ReadTarget> targets) {
  if constexpr (kPlainBuild) return free_format_read_plainly(text, targets);
  return internal::free_format_read_quickly(text, targets);
}

ReadResult read_first_value(std::string_view text, const ReadTarget& target) {
  if constexpr (kPlainBuild) return free_format_read_plainly(text, {&target, 1});
  return internal::read_first_value_quickly(text, target);
}

ReadResult read_item_real(const FixedText<8>& item, double& value) {
  if constexpr (kPlainBuild) {
    const ReadTarget target = value;
    return free_format_read_plainly(item.view(), {&target, 1});
  }
  return internal::read_item_real_quickly(item, value);
}

void read_columns_2_and_3(std::string_view text, FixedText<2>& target) {
  target.chars[0] = text.size() > 1 ? text[1] : ' ';
  target.chars[1] = text.size() > 2 ? text[2] : ' ';
}

}  // namespace lf

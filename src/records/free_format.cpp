#include "records/free_format.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "records/ascii.hpp"
#include "records/real_syntax.hpp"

namespace lf {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// What a character is to the reading: looked up rather than compared one by one, since every
// character of a line meets the test.
enum CharacterClass : std::uint8_t { kOther, kBlank, kNullSeparator, kSlash };

constexpr std::array<CharacterClass, 256> kCharacterClass = [] {
  std::array<CharacterClass, 256> classes{};
  classes[' '] = kBlank;
  classes['\t'] = kBlank;
  classes[','] = kNullSeparator;
  classes[';'] = kNullSeparator;
  classes['/'] = kSlash;
  return classes;
}();

CharacterClass class_of(char c) {
  return kCharacterClass[static_cast<unsigned char>(c)];
}

// The characters that end an unquoted value.
bool ends_value(char c) {
  return class_of(c) != kOther;
}

constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// One value as written in the text: where it stands, and whether it is quoted.
struct Value {
  std::string_view raw;  // unquoted token, or the inside of the quotes (doubled marks kept)
  char quote = 0;
  bool null = false;
};

constexpr std::size_t kLineLength = 80;

// An unquoted value is its own text: copied whole, then padded. `readable` is how many bytes of
// the text can be read from the value's start on. Values and most targets are a few characters
// long, which a plain loop copies faster than a library call; the 8-character texts of a row are
// copied as one word, the bytes past the value turned into blanks.
void store_unquoted_text(std::string_view raw, std::size_t readable, const ReadTarget& target) {
  const std::size_t n = raw.size() < target.length ? raw.size() : target.length;
  if constexpr (std::endian::native == std::endian::little) {
    if (target.length == 8 && readable >= 8) {
      std::uint64_t word;
      std::memcpy(&word, raw.data(), 8);
      if (n < 8) {
        const std::uint64_t kept = (std::uint64_t{1} << (8 * n)) - 1;
        word = (word & kept) | (0x2020202020202020ull & ~kept);
      }
      std::memcpy(target.text, &word, 8);
      return;
    }
  }
  if (target.length == kLineLength && n <= 16) {
    // A line-long target, such as the first item of a line, given a short word: blanked whole
    // at once (a fixed size the compiler writes out), then the word laid over it.
    std::memset(target.text, ' ', kLineLength);
    for (std::size_t i = 0; i < n; ++i) target.text[i] = raw[i];
    return;
  }
  if (target.length > 16) {
    if (n > 0) std::memcpy(target.text, raw.data(), n);
    if (n < target.length) std::memset(target.text + n, ' ', target.length - n);
    return;
  }
  std::size_t i = 0;
  for (; i < n; ++i) target.text[i] = raw[i];
  for (; i < target.length; ++i) target.text[i] = ' ';
}

// Takes the decimal digits at `p` into `whole` (which wraps once there are more than 19, when
// the caller no longer uses it) and moves `p` past them; returns how many there were.
inline std::size_t take_digits(const char*& p, const char* end, std::uint64_t& whole) {
  const char* const first = p;
  std::uint64_t w = whole;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    w = w * 10 + digit;
  }
  whole = w;
  return static_cast<std::size_t>(p - first);
}

class Scanner {
 public:
  explicit Scanner(std::string_view text, std::size_t pos = 0) : text_(text), pos_(pos) {}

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

void store_text(const Value& value, const ReadTarget& target) {
  std::string_view raw = value.raw;
  if (!value.quote) return store_unquoted_text(raw, raw.size(), target);
  std::size_t n = 0;
  for (std::size_t i = 0; i < raw.size() && n < target.length; ++i) {
    target.text[n++] = raw[i];
    if (value.quote && raw[i] == value.quote && i + 1 < raw.size() && raw[i + 1] == value.quote)
      ++i;
  }
  for (; n < target.length; ++n) target.text[n] = ' ';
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

// The read from target `first` on, every kind of value taken as it comes: repeats, quotes and
// anything the plain shortcuts leave.
[[gnu::noinline]] ReadResult read_generally(Scanner scan, std::span<const ReadTarget> targets,
                                            std::size_t first) {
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
      if (!scan.quoted(value)) {
        auto failure = target.kind == ReadTarget::Kind::kReal ? ReadFailure::kBadReal
                                                              : ReadFailure::kInvalidString;
        return {kReadBad, failure, item};
      }
    } else {
      value = scan.unquoted();
    }
    if (!store(value, target)) {
      auto failure = target.kind == ReadTarget::Kind::kReal ? ReadFailure::kBadReal
                                                            : ReadFailure::kInvalidString;
      return {kReadBad, failure, item};
    }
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

const char* skip_blanks(const char* p, const char* end) {
  while (p != end && class_of(*p) == kBlank) ++p;
  return p;
}

// A value written as a plain decimal (an optional sign, then at most 15 digits with at most one
// point, up to a separator or the end): its value, with `p` moved past it. The digits make a
// whole number below 2^53 and the digits after the point an exact power of ten, so one rounded
// division gives the nearest real, as the general conversion does. False, with `p` where it
// was, for any other value (a repeat prefix, an exponent, a word, more digits), which the
// general reading takes.
constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

// The decimal digits at the front of the 8 bytes at `p`, taken all at once on a little-endian
// machine (the first byte lowest): they go into `whole` and `p` moves past them; returns how
// many there were. A byte is a digit when both it and it plus 6 have 3 as their high half; a
// carry out of a byte above 0xF9 can only disturb the bytes above that one, which is no digit.
std::size_t take_eight_digits(const char*& p, std::uint64_t& whole) {
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull;
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  std::uint64_t bytes;
  std::memcpy(&bytes, p, 8);
  const std::uint64_t not_digit =
      ((bytes & kHighHalves) ^ kZeros) | (((bytes + 0x0606060606060606ull) & kHighHalves) ^ kZeros);
  const auto count = static_cast<std::size_t>(not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8);
  if (count == 0) return 0;
  // The digits' values moved to the top bytes (zeros below them stand for leading zeros), then
  // combined: bytes into two-digit numbers, those into four-digit numbers, those into one.
  std::uint64_t v = (bytes - kZeros) << (8 * (8 - count));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  whole = whole * kPowersOfTen[count] + v;
  p += count;
  return count;
}

// The digits after a point, eight at a time where the text has room, as most lines do.
std::size_t take_fraction_digits(const char*& p, const char* end, std::uint64_t& whole) {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - p >= 8) {
      const std::size_t count = take_eight_digits(p, whole);
      if (count < 8) return count;
      return count + take_digits(p, end, whole);
    }
  }
  return take_digits(p, end, whole);
}

bool plain_real(const char*& p, const char* end, double& value) {
  const char* q = p;
  bool negative = false;
  if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  std::uint64_t whole = 0;
  std::size_t digits = take_digits(q, end, whole);
  std::size_t after_point = 0;
  if (q != end && *q == '.') {
    ++q;
    after_point = take_fraction_digits(q, end, whole);
    digits += after_point;
  }
  if (q != end && !ends_value(*q)) return false;
  if (digits == 0 || digits > 15) return false;
  const double magnitude = static_cast<double>(whole) / kExactPowersOfTen[after_point];
  value = negative ? -magnitude : magnitude;
  p = q;
  return true;
}

// A value given to a text target that is neither quoted nor begins with a repeat prefix: its
// characters up to the next separator, stored as a text, with `p` moved past it. False, with
// `p` where it was, for a value that may be either, which the general reading takes.
bool plain_text(const char*& p, const char* end, const ReadTarget& target) {
  const char* const start = p;
  if (*start == '\'' || *start == '"') return false;
  const char* q = start;
  while (q != end && is_digit(*q)) ++q;
  if (q != start && q != end && *q == '*') return false;
  while (q != end && !ends_value(*q)) ++q;
  store_unquoted_text({start, static_cast<std::size_t>(q - start)},
                      static_cast<std::size_t>(end - start), target);
  p = q;
  return true;
}

}  // namespace

// Values are taken by the plain shortcuts while they can be; at the first value they cannot
// take (no repeat is pending then), the general reading goes on from that value.
ReadResult free_format_read(std::string_view text, std::span<const ReadTarget> targets) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  for (std::size_t index = 0; index < targets.size(); ++index) {
    p = skip_blanks(p, end);
    if (p == end) return {kReadEnd, ReadFailure::kEndOfText, static_cast<int>(index) + 1};
    const CharacterClass first = class_of(*p);
    if (first == kSlash) return {};
    if (first == kNullSeparator) {
      ++p;
      continue;
    }
    const ReadTarget& target = targets[index];
    if (!(target.kind == ReadTarget::Kind::kReal ? plain_real(p, end, *target.real)
                                                 : plain_text(p, end, target)))
      return read_generally(Scanner(text, static_cast<std::size_t>(p - begin)), targets, index);
    // What follows the last value (a slash, or the blanks that pad a line) cannot change the
    // outcome, so it is not looked at. Otherwise: blanks, then a slash ends the read, or one
    // comma or semicolon is taken (the blanks after it go with the next value).
    if (index + 1 == targets.size()) return {};
    p = skip_blanks(p, end);
    if (p == end) continue;
    const CharacterClass after = class_of(*p);
    if (after == kSlash) return {};
    if (after == kNullSeparator) ++p;
  }
  return {};
}

void read_columns_2_and_3(std::string_view text, FixedText<2>& target) {
  target.chars[0] = text.size() > 1 ? text[1] : ' ';
  target.chars[1] = text.size() > 2 ? text[2] : ' ';
}

}  // namespace lf

#pragma once
// Fixed-length, blank-padded texts: the shape every line, item and symbol has in a conversion.
#include <array>
#include <cstddef>
#include <string_view>

namespace lf {

template <std::size_t N>
struct FixedText {
  std::array<char, N> chars;

  FixedText() { fill_blank(); }
  explicit FixedText(std::string_view s) { assign(s); }

  void fill_blank() { chars.fill(' '); }

  // Assignment as a fixed-length text takes it: cut on the right or padded with blanks.
  void assign(std::string_view s) {
    std::size_t n = s.size() < N ? s.size() : N;
    for (std::size_t i = 0; i < n; ++i) chars[i] = s[i];
    for (std::size_t i = n; i < N; ++i) chars[i] = ' ';
  }

  static constexpr std::size_t size() { return N; }
  char* data() { return chars.data(); }
  const char* data() const { return chars.data(); }
  std::string_view view() const { return {chars.data(), N}; }

  // 1-based column access, both ends inclusive, as the input rules count columns.
  char column(int c) const { return chars[static_cast<std::size_t>(c - 1)]; }
  char& column(int c) { return chars[static_cast<std::size_t>(c - 1)]; }
  std::string_view columns(int first, int last) const {
    return {chars.data() + (first - 1), static_cast<std::size_t>(last - first + 1)};
  }

  // Compares the columns first..first+tag.size()-1 with the tag, byte for byte.
  bool starts_with(std::string_view tag) const {
    return tag.size() <= N && view().substr(0, tag.size()) == tag;
  }

  // Text comparison with the shorter side padded with blanks.
  bool equals_padded(std::string_view s) const {
    if (s.size() > N) {
      if (s.substr(0, N) != view()) return false;
      for (std::size_t i = N; i < s.size(); ++i)
        if (s[i] != ' ') return false;
      return true;
    }
    if (view().substr(0, s.size()) != s) return false;
    for (std::size_t i = s.size(); i < N; ++i)
      if (chars[i] != ' ') return false;
    return true;
  }

  bool is_blank() const {
    for (char c : chars)
      if (c != ' ') return false;
    return true;
  }

  bool operator==(const FixedText&) const = default;
};

}  // namespace lf

#pragma once
// Fixed-length, blank-padded texts: the shape every line, item and symbol has in a conversion.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "core/basics/table_index.hpp"

namespace lf {

template <std::size_t N>
struct FixedText {
  std::array<char, N> chars;

  constexpr FixedText() { fill_blank(); }
  constexpr explicit FixedText(std::string_view s) { assign(s); }

  constexpr void fill_blank() { chars.fill(' '); }

  // Assignment as a fixed-length text takes it: cut on the right or padded with blanks.
  constexpr void assign(std::string_view s) {
    const std::size_t n = std::min(s.size(), N);
    std::copy_n(s.data(), n, chars.data());
    std::fill(chars.begin() + static_cast<std::ptrdiff_t>(n), chars.end(), ' ');
  }

  static constexpr std::size_t size() { return N; }
  char* data() { return chars.data(); }
  const char* data() const { return chars.data(); }
  std::string_view view() const { return {chars.data(), N}; }

  // 1-based column access, both ends inclusive, as the input rules count columns.
  char column(int c) const { return chars[at(c - 1)]; }
  char& column(int c) { return chars[at(c - 1)]; }
  std::string_view columns(int first, int last) const {
    return {chars.data() + (first - 1), static_cast<std::size_t>(last - first + 1)};
  }

  // Compares the columns first..first+tag.size()-1 with the tag, byte for byte.
  bool starts_with(std::string_view tag) const {
    return tag.size() <= N && view().substr(0, tag.size()) == tag;
  }

  // Text comparison with the shorter side padded with blanks.
  bool equals_padded(std::string_view s) const {
    const std::string_view shorter = s.size() > N ? view() : s;
    const std::string_view longer = s.size() > N ? s : view();
    return longer.substr(0, shorter.size()) == shorter && all_blank(longer.substr(shorter.size()));
  }

  bool is_blank() const { return all_blank(view()); }

  bool operator==(const FixedText&) const = default;

 private:
  static bool all_blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
  }
};

}  // namespace lf

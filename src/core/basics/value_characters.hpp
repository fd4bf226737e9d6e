#pragma once
// What a character is to a free-format read: looked up rather than compared one by one, since
// every character of a line meets the test.
#include <array>
#include <cstdint>

namespace lf {

enum CharacterClass : std::uint8_t { kOther, kBlank, kNullSeparator, kSlash };

inline constexpr std::array<CharacterClass, 256> kCharacterClass = [] {
  std::array<CharacterClass, 256> classes{};
  classes[' '] = kBlank;
  classes['\t'] = kBlank;
  classes[','] = kNullSeparator;
  classes[';'] = kNullSeparator;
  classes['/'] = kSlash;
  return classes;
}();

inline CharacterClass class_of(char c) {
  return kCharacterClass[static_cast<unsigned char>(c)];
}

inline bool is_blank(char c) {
  return class_of(c) == kBlank;
}

// The characters that end an unquoted value: blanks, separators and the slash.
inline bool ends_value(char c) {
  return class_of(c) != kOther;
}

}  // namespace lf

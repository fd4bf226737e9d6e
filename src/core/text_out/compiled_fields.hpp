#pragma once
// The doors of the fields whose width and decimals are known when the program is compiled (the
// fields of every planned line): the word-wise fast ways of
// core/text_out/internal/compiled_fields_quick.hpp, or in a plain build
// (core/basics/plain_build.hpp) the plain references of every field. Each writes its field at the
// start of room for kFieldRoom bytes, which it may all write over.
#include <cstdint>

#include "core/basics/plain_build.hpp"
#include "core/text_out/field_format.hpp"
#include "core/text_out/internal/compiled_fields_quick.hpp"

namespace lf {

template <int Width, int Decimals>
[[gnu::always_inline]] inline void put_fixed_field(double value, char* room) {
  if constexpr (kPlainBuild) {
    format_fixed_from_23_digits(value, Width, Decimals, room);
  } else {
    internal::put_fixed_field_quickly<Width, Decimals>(value, room);
  }
}

template <int Width>
void put_integer_field(std::int32_t value, char* room) {
  if constexpr (kPlainBuild) {
    format_integer_plainly(value, Width, room);
  } else {
    internal::put_integer_field_quickly<Width>(value, room);
  }
}

}  // namespace lf

#pragma once
// Free-format (list-directed) reading of values from the front of a text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/basics/fixed_text.hpp"

namespace lf {

enum : std::int32_t { kReadOk = 0, kReadEnd = -1, kReadBad = 5010 };

struct ReadTarget {
  enum class Kind { kText, kReal };
  Kind kind;
  char* text = nullptr;  // fixed-length text target
  std::size_t length = 0;
  double* real = nullptr;

  ReadTarget() : kind(Kind::kReal) {}
  template <std::size_t N>
  ReadTarget(FixedText<N>& t) : kind(Kind::kText), text(t.data()), length(N) {}
  ReadTarget(double& r) : kind(Kind::kReal), real(&r) {}
};

enum class ReadFailure { kNone, kEndOfText, kBadReal, kInvalidString };

struct ReadResult {
  std::int32_t status = kReadOk;
  ReadFailure failure = ReadFailure::kNone;
  int item = 0;  // 1-based number of the value that failed
};

// Reads values from the front of `text` into `targets`, one value each, and says how the read
// ended. The door of the reading: the shortcuts of core/text_in/internal/free_format_quick.cpp, or
// in a plain build (core/basics/plain_build.hpp) the plain reading below.
ReadResult free_format_read(std::string_view text, std::span<const ReadTarget> targets);

// The first value of `text` read into one target (a line's first item, its word), as
// free_format_read reads it.
ReadResult read_first_value(std::string_view text, const ReadTarget& target);

// One real read from an 8-character item (a row's occupancy), as free_format_read reads it.
ReadResult read_item_real(const FixedText<8>& item, double& value);

// The reading one step of the rules after another, every kind of value taken as it comes:
// the reference the shortcuts must match in every target and status.
ReadResult free_format_read_plainly(std::string_view text, std::span<const ReadTarget> targets);

// The plain reading from target `first` on, the text read from byte `position` on: where the
// shortcuts hand over at the first value they do not take (no repeat is pending then).
ReadResult free_format_read_from(std::string_view text, std::size_t position,
                                 std::span<const ReadTarget> targets, std::size_t first);

// The fixed-column read "(1x,a2)": columns 2 and 3 of the text, blanks where it is shorter.
void read_columns_2_and_3(std::string_view text, FixedText<2>& target);

}  // namespace lf

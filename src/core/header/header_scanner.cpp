#include "core/header/header_scanner.hpp"

#include <bit>
#include <cstdint>
#include <string_view>

#include "core/basics/ascii.hpp"
#include "core/basics/plain_build.hpp"
#include "core/basics/value_characters.hpp"
#include "core/header/tags.hpp"
#include "core/run/run_end.hpp"
#include "core/text_in/remparen.hpp"
#include "core/text_out/shared_layouts.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lf {
namespace {

constexpr auto kThreeLines = layout<"(a/a/a)">;

constexpr std::string_view kTitle = "$title ";

void end_before_opener(Conversion& run) {
  if (run.record.lengths_found) {
    run.emit(kThreeLines, "Error: file ended while expecting", "_symmetry_equiv_pos_as_xyz  or",
             "_space_group_symop_operation_xyz");
    stop_with_text(StopReason::kSymmetryOpXyz);
  }
  run.emit(kOneText, "Error reading file: no ABC found");
  stop_with_text(StopReason::kNoAbc);
}

void title(Conversion& run, int first_column) {
  run.emit(kTwoTexts, kTitle, run.record.line.columns(first_column, 80));
}

}  // namespace

void read_cell_line(Conversion& run, int first, const char* check_tag, double& value) {
  remparen(run.record.line, first, 50);
  if (check_tag != nullptr) run.emit(kCheckLine, check_tag, run.record.line.columns(1, 50));
  run.require_values(run.record.line.columns(first, 80), {value});
}

namespace {

// The check tag in trace mode, none otherwise.
const char* traced(const Conversion& run, const char* tag) {
  return run.tracing() ? tag : nullptr;
}

void length_group(Conversion& run) {
  RunRecord& record = run.record;
  read_cell_line(run, 16, traced(run, "ck_cell_A>>"), record.cell_a);
  run.require_line();
  read_cell_line(run, 16, traced(run, "ck_cell_B>>"), record.cell_b);
  run.require_line();
  read_cell_line(run, 16, traced(run, "ck_cell_C>>"), record.cell_c);
  record.lengths_found = true;
}

void angle_group(Conversion& run) {
  RunRecord& record = run.record;
  read_cell_line(run, 18, traced(run, "ck_Alpha>>"), record.alpha);
  run.require_line();
  read_cell_line(run, 18, "ck_Beta >>", record.beta);  // shown in every run
  run.require_line();
  read_cell_line(run, 18, traced(run, "ck_Gamma>>"), record.gamma);
  record.angles_found = true;
}

// Acts on the first tag the line starts with; false when it starts with none.
bool act_on_tag(Conversion& run) {
  const LineBuffer& line = run.record.line;
  // Every tag begins with one of these bytes; most lines begin with none of them, or with an
  // underscore and another tag, and need not be compared with each tag in turn.
  const char first = line.column(1);
  if (first != '_' && first != 'd' && first != 'p') return false;
  if (line.starts_with("data_")) {
    title(run, 6);
  } else if (line.starts_with("primary ")) {
    title(run, 9);
  } else if (line.starts_with("_publ_author")) {
    run.require_line();
    title(run, 1);
  } else if (line.starts_with(kCellTags[0])) {
    length_group(run);
  } else if (line.starts_with("_cell_angle_a")) {
    angle_group(run);
  } else if (line.starts_with("_symmetry_space_group_name") ||
             line.starts_with("_symmetry_Int_Tables_number") ||
             line.starts_with("_symmetry_int_tables_number")) {
    title(run, 11);
  } else {
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The first column of the line that is not a blank (a space or a tab), 80 when there is none.
// Header lines are often blank or indented, and a blank line would be 80 steps one by one.
std::size_t first_not_blank(const LineBuffer& line) {
#if defined(__SSE2__)
  static_assert(LineBuffer::size() % 16 == 0);
  for (std::size_t at = 0; at < LineBuffer::size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
    const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
    const auto others = ~static_cast<std::uint32_t>(_mm_movemask_epi8(blanks)) & 0xFFFFu;
    if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
  }
  return LineBuffer::size();
#else
  std::size_t first = 0;
  while (first < LineBuffer::size() && is_blank(line.data()[first])) ++first;
  return first;
#endif
}

}  // namespace

bool may_name_operation_list(const LineBuffer& line) {
  const std::string_view text = line.view();
  const std::size_t first = first_not_blank(line);
  if (first == text.size()) return false;
  const char c = text[first];
  if (c == '\'' || c == '"' || is_digit(c)) return true;
  if (c != '_') return false;
  // Both tags begin "_s"; most other tags differ from them in that second byte already.
  static_assert(kOperationTagXyz.substr(0, 2) == "_s" && kOperationTagSymop.substr(0, 2) == "_s");
  if (first + 1 == text.size() || text[first + 1] != 's') return false;
  // An item that starts with an underscore is its bytes up to the next that ends a value.
  const auto is_item = [&text, first](std::string_view tag) {
    const std::size_t after = first + tag.size();
    return text.substr(first, tag.size()) == tag &&
           (after >= text.size() || ends_value(text[after]));
  };
  return is_item(kOperationTagXyz) || is_item(kOperationTagSymop);
}

void scan_header(Conversion& run) {
  RunRecord& record = run.record;
  for (;;) {
    if (!run.read_line()) end_before_opener(run);
    // Without trace a line's first item is only read when it may be an operation-list tag: the
    // word any other line leaves is never looked at. A line that starts with no tag is left as
    // it was read, so the item is still in `word` for the comparison.
    const bool word_wanted = kPlainBuild || run.tracing() || may_name_operation_list(record.line);
    if (word_wanted) {
      run.read_word();
      if (run.tracing()) run.emit(kTraceWord, "ck_i10", record.ios, ">>", record.word.view(), "<<");
    }
    if (act_on_tag(run)) continue;
    if (word_wanted && (record.word.equals_padded(kOperationTagXyz) ||
                        record.word.equals_padded(kOperationTagSymop)))
      return;
  }
}

}  // namespace lf

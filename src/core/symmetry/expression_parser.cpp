#include "core/symmetry/expression_parser.hpp"

#include <cstdint>
#include <cstring>

#include "core/basics/plain_build.hpp"
#include "core/symmetry/internal/fraction_steps.hpp"
#include "core/symmetry/internal/operation_quick.hpp"
#include "core/text_in/blank_search.hpp"
#include "core/text_out/shared_layouts.hpp"

namespace lf {
namespace {

constexpr int kLastColumn = 70;

constexpr auto kTraceFlags = layout<"(3a,2L)">;
constexpr auto kTraceSignColumn = layout<"(3a,2L,2i4)">;
constexpr auto kTraceLetter = layout<"(3a,2L,4i4)">;
constexpr auto kTraceFraction = layout<"(3a,2L,5i4)">;
constexpr auto kFifthWarning = layout<"(a,i4)">;
constexpr auto kUnknownCharWarning = layout<"(3a,i3,a/a)">;

class ExpressionParser {
 public:
  explicit ExpressionParser(Conversion& run)
      : run_(run), record_(run.record), tracing_(run.tracing()) {}

  void parse() {
    start_line();
    if (seek_quote()) return finish();
    if (seeking_) rescan();
    for (; column_ <= walk_end_; ++column_) {
      if (!parse_character(record_.line.column(column_))) return finish();
    }
    finish();
  }

 private:
  void start_line() {
    for (auto& row : record_.coefficients)
      for (auto& c : row) c = 0;
    for (auto& t : record_.trans_twelfths) t = 0;
    record_.op_num = false;
  }

  // Seeking mode: returns true when an apostrophe in the last column ends the operation.
  bool seek_quote() {
    for (column_ = 1; column_ <= walk_end_; ++column_) {
      char c = record_.line.column(column_);
      if (c == '\'') {
        trace_flags("ck_i41a>>");
        seeking_ = false;
        ++record_.quoted_count;
        ++column_;
        return column_ > kLastColumn ? (column_ = kLastColumn, true) : false;
      }
      if (c != ' ') {
        token_seen_ = true;
        trace_flags("ck_i42a>>");
      } else if (token_seen_) {
        record_.op_num = true;
        trace_flags("ck_i42b>>");
      } else {
        trace_sign_column("ck_i40a>>");
      }
    }
    // The blanks that were not walked: the first of them would have marked the operation as
    // numbered, as any blank after a token does.
    if (walk_end_ < kLastColumn && token_seen_) record_.op_num = true;
    return false;
  }

  void rescan() {
    if (tracing_) run_.emit(kOneText, "ck_W no apostrophed content and no op_num, try again");
    seeking_ = false;
    column_ = 1;
  }

  // Parsing mode, one column: false when the operation ends here.
  bool parse_character(char c) {
    if (column_ == kLastColumn || c == '\'') return false;
    switch (c) {
      case ',':
        trace_flags("ck_i43 >>");
        ++row_;
        sign_ = 1;
        ish_ = 0;
        return true;
      case '-':
        sign_ = -1;
        return true;
      case '+':
        sign_ = 1;
        return true;
      case 'x':
      case 'X':
        return letter(1, "ck_i4x >>");
      case 'y':
      case 'Y':
        return letter(2, "ck_i4y >>");
      case 'z':
      case 'Z':
        return letter(3, "ck_i4z >>");
      case '1':
        ish_ = 1;
        open_row();
        trace_letter("ck_i01 >>");
        return true;
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
        digit(c - '0');
        return true;
      case '/':
        ish_ = internal::after_slash(ish_);
        return true;
      default:
        unrecognised(c);
        return true;
    }
  }

  void open_row() {
    if (row_ == 0) row_ = 1;
  }
  // Rows beyond the third have no place in the matrix; what they hold is ignored.
  bool row_in_matrix() const { return row_ >= 1 && row_ <= 3; }

  bool letter(int index, const char* tag) {
    record_.letter_index = index;
    open_row();
    if (row_in_matrix()) record_.coefficients[row_ - 1][index - 1] = sign_;
    trace_letter(tag);
    return true;
  }

  void digit(int d) {
    if (ish_ >= 0) {
      ish_ = d;
    } else {
      ish_ = internal::completed_twelfths(ish_, d);
      open_row();
      if (row_in_matrix()) record_.trans_twelfths[row_ - 1] = sign_ * ish_;
      if (d == 5) {
        run_.emit(kFifthWarning, "Warning ish 5->", ish_);
        ++record_.warnings.translation_in_fifths;
      }
    }
    if (d == 2) trace_fraction("ck_i02 >>");
  }

  void unrecognised(char c) {
    if (row_ >= 2 && c != ' ') [[unlikely]]
      warn_unrecognised(c);
    trace_sign_column("ck_i40a>>");
  }

  [[gnu::cold, gnu::noinline]] void warn_unrecognised(char c) {
    run_.emit(kUnknownCharWarning, "Warning unidentified char >>", std::string_view(&c, 1),
              "<< at position", column_, " in line:", record_.line.view());
    ++record_.warnings.unidentified_character;
  }

  void finish() { trace_sign_column("ck_i44 >>"); }

  std::string_view scanned() const { return record_.line.columns(1, column_); }

  // The trace lines are written from functions of their own, kept out of the column loops so
  // that a run without trace scans a column in a few instructions.
  void trace_flags(const char* tag) {
    if (tracing_) [[unlikely]]
      emit_flags(tag);
  }
  void trace_sign_column(const char* tag) {
    if (tracing_) [[unlikely]]
      emit_sign_column(tag);
  }
  void trace_letter(const char* tag) {
    if (tracing_) [[unlikely]]
      emit_letter(tag);
  }
  void trace_fraction(const char* tag) {
    if (tracing_) [[unlikely]]
      emit_fraction(tag);
  }
  [[gnu::cold, gnu::noinline]] void emit_flags(const char* tag) {
    run_.emit(kTraceFlags, tag, scanned(), "<<", record_.op_num, seeking_);
  }
  [[gnu::cold, gnu::noinline]] void emit_sign_column(const char* tag) {
    run_.emit(kTraceSignColumn, tag, scanned(), "<<", record_.op_num, seeking_, sign_, column_);
  }
  [[gnu::cold, gnu::noinline]] void emit_letter(const char* tag) {
    run_.emit(kTraceLetter, tag, scanned(), "<<", record_.op_num, seeking_, sign_, column_,
              record_.letter_index, row_);
  }
  [[gnu::cold, gnu::noinline]] void emit_fraction(const char* tag) {
    run_.emit(kTraceFraction, tag, scanned(), "<<", record_.op_num, seeking_, sign_, column_,
              record_.letter_index, row_, ish_);
  }

  Conversion& run_;
  RunRecord& record_;
  // The last column walked. Blank columns after the last non-blank one change nothing but the
  // trace, so a run without trace stops before them; operation lines are mostly such blanks.
  int last_column_walked() const {
    if (tracing_) return kLastColumn;
    const std::size_t last = last_not_blank(record_.line.columns(1, kLastColumn));
    return last == std::string_view::npos ? 0 : static_cast<int>(last) + 1;
  }

  // Read once: a line is up to 140 columns scanned, and each would otherwise reload the flag
  // from the record it may have just written to.
  const bool tracing_;
  const int walk_end_ = last_column_walked();
  std::int32_t row_ = 0;
  std::int32_t sign_ = 1;
  // The fraction in progress: 0 when nothing is pending, a digit read as a numerator (or, after
  // a completed fraction, its quotient), or minus twelve times the numerator after a slash.
  std::int32_t ish_ = 0;
  std::int32_t column_ = 1;
  bool seeking_ = true;
  bool token_seen_ = false;
};

// What the quick reading found, where the parser leaves it.
void keep(const internal::ParsedOperation& parsed, RunRecord& record) {
  static_assert(sizeof record.coefficients == sizeof parsed.coefficients &&
                sizeof record.trans_twelfths == sizeof parsed.trans_twelfths);
  std::memcpy(record.coefficients, parsed.coefficients, sizeof parsed.coefficients);
  std::memcpy(record.trans_twelfths, parsed.trans_twelfths, sizeof parsed.trans_twelfths);
  record.op_num = parsed.op_num;
  if (parsed.quoted) ++record.quoted_count;
  if (parsed.last_letter != 0) record.letter_index = parsed.last_letter;
}

}  // namespace

void parse_operation_line(Conversion& run) {
  if (!kPlainBuild && !run.tracing()) {
    internal::ParsedOperation parsed;
    if (internal::parse_operation_quickly(run.record.line, parsed)) return keep(parsed, run.record);
  }
  parse_operation_line_plainly(run);
}

void parse_operation_line_plainly(Conversion& run) {
  ExpressionParser(run).parse();
}

}  // namespace lf

/*
 * Reads symmetry operations line by line into the table until a line ends the list or proves to be
 * no operation. Each line is parsed, counted, stored and written out before it is judged, so a
 * rejected line has to be taken back: the count, the parser's result and the text return to the
 * last operation, and the line is left for the atom rows.
 */
#include "symmetry/operation_list.hpp"

#include "records/shared_layouts.hpp"
#include "records/table_index.hpp"
#include "run/run_end.hpp"
#include "symmetry/expression_parser.hpp"

namespace lf {
namespace {

constexpr auto kTraceLine = layout<"(3a)">;
constexpr auto kOpLine = layout<"(a,i4,4(i5,2i3),2x,L1,2x,a)">;

bool is_ending_line(const LineBuffer& line) {
  return line.column(1) == '_' || line.starts_with("loop") || line.is_blank();
}

void store_operation(ConversionState& s) {
  SymmetryOp& op = s.ops[at(s.nops - 1)];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) op.m[r][c] = static_cast<double>(s.coefficients[r][c]);
    // Twelfths become a fraction of the cell edge: 6 is stored as 0.5.
    op.m[r][3] = static_cast<double>(s.trans_twelfths[r]) / kTwelve;
  }
}

void write_op_line(Conversion& run) {
  const ConversionState& s = run.state;
  const auto& k = s.coefficients;
  const auto& t = s.trans_twelfths;
  run.emit(kOpLine, "ck_Op", s.nops, k[0][0], k[0][1], k[0][2], k[1][0], k[1][1], k[1][2], k[2][0],
           k[2][1], k[2][2], t[0], t[1], t[2], s.op_num, s.op_text.view());
}

// Each of x, y and z has a non-zero coefficient in some row.
bool is_operation(const ConversionState& s) {
  for (int letter = 0; letter < 3; ++letter) {
    // Weaker than being invertible: x,x,y+z passes, while x,y,y fails because no row uses z.
    bool used = false;
    for (int row = 0; row < 3; ++row) used = used || s.coefficients[row][letter] != 0;
    if (!used) return false;
  }
  return true;
}

// The parser's result again from the last counted operation; zeros when none is left.
void reload_last_operation(ConversionState& s) {
  // Cleared first, because these still hold the rejected line's values and nothing below replaces
  // them when no operation is left.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) s.coefficients[r][c] = 0;
    s.trans_twelfths[r] = 0;
  }
  if (s.nops == 0) return;
  const SymmetryOp& op = s.ops[at(s.nops - 1)];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) s.coefficients[r][c] = static_cast<std::int32_t>(op.m[r][c]);
    // Undoes the division in store_operation: 0.5 gives 6 again.
    s.trans_twelfths[r] = static_cast<std::int32_t>(op.m[r][3] * kTwelve);
  }
}

void hand_over_to_atom_rows(Conversion& run) {
  ConversionState& s = run.state;
  run.emit(kTwoTexts, "not an Op, guessing atom_site_fract: ", s.line.view());
  ++s.warnings.not_an_operation;
  // Must come before the reload, which reads slot nops - 1 and would otherwise fetch the rejected
  // line.
  --s.nops;
  s.nsites = 0;
  s.kdum = 4;
  reload_last_operation(s);
  s.op_text = s.prev_op_text;
}

}  // namespace

ListEnd read_operation_list(Conversion& run) {
  ConversionState& s = run.state;
  for (;;) {
    run.require_line();
    if (run.tracing()) run.emit(kTraceLine, "ck_i40 >>", s.line.view(), "<<");
    if (is_ending_line(s.line)) return ListEnd::kEndingLine;
    // Saved before the overwrite, since the hand-over restores it.
    s.prev_op_text = s.op_text;
    s.op_text.assign(s.line.columns(1, 30));
    parse_operation_line(run);
    ++s.nops;  // the slot beyond the capacity takes the line that overflows it
    store_operation(s);
    write_op_line(run);
    if (!is_operation(s)) {
      hand_over_to_atom_rows(run);
      return ListEnd::kFirstAtomRow;
    }
    // Tested after the hand-over, so a line in the extra slot that is no operation still ends the
    // list normally; only a real operation there stops the run.
    if (s.nops > kMaxOps) stop_with_text(StopReason::kTooManyOperations);
  }
}

}  // namespace lf

/*
 * Reads operation lines into the run record until a line ends the list. Each line is parsed,
 * counted, stored and written out before it is judged, so one that proves to be no operation is
 * undone: the count steps back and the parsed fields are rebuilt from the stored list. That line
 * stays in the record for the atom rows.
 */
#include "core/symmetry/operation_list.hpp"

#include "core/basics/table_index.hpp"
#include "core/run/run_end.hpp"
#include "core/symmetry/expression_parser.hpp"
#include "core/symmetry/stored_operation.hpp"
#include "core/text_out/shared_layouts.hpp"

namespace lf {
namespace {

constexpr auto kTraceLine = layout<"(3a)">;
constexpr auto kOpLine = layout<"(a,i4,4(i5,2i3),2x,L1,2x,a)">;

bool is_ending_line(const LineBuffer& line) {
  return line.column(1) == '_' || line.starts_with("loop") || line.is_blank();
}

void store_operation(RunRecord& record) {
  record.ops[at(record.nops - 1)] = stored_operation(record.coefficients, record.trans_twelfths);
}

void write_op_line(Conversion& run) {
  const RunRecord& record = run.record;
  const auto& k = record.coefficients;
  const auto& t = record.trans_twelfths;
  run.emit(kOpLine, "ck_Op", record.nops, k[0][0], k[0][1], k[0][2], k[1][0], k[1][1], k[1][2],
           k[2][0], k[2][1], k[2][2], t[0], t[1], t[2], record.op_num, record.op_text.view());
}

// Each of x, y and z has a non-zero coefficient in some row: the bits of its three
// coefficients together are not all zero.
bool is_operation(const RunRecord& record) {
  // A sum could cancel where the bits cannot: in -x,x-y,z the x coefficients -1, 1 and 0 add to 0
  // but combine to -1.
  const auto& k = record.coefficients;
  for (int letter = 0; letter < 3; ++letter)
    if ((k[0][letter] | k[1][letter] | k[2][letter]) == 0) return false;
  return true;
}

// The parser's result again from the last counted operation; zeros when none is left.
void reload_last_operation(RunRecord& record) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) record.coefficients[r][c] = 0;
    record.trans_twelfths[r] = 0;
  }
  if (record.nops == 0) return;
  const SymmetryOp& op = record.ops[at(record.nops - 1)];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) record.coefficients[r][c] = static_cast<std::int32_t>(op.m[r][c]);
    // The cast truncates, yet 5 stored as 5/12 comes back as 5: in IEEE doubles, dividing by 12
    // and multiplying back restores a 32-bit integer exactly.
    record.trans_twelfths[r] = static_cast<std::int32_t>(op.m[r][3] * kTwelve);
  }
}

void hand_over_to_atom_rows(Conversion& run) {
  RunRecord& record = run.record;
  run.emit(kTwoTexts, "not an Op, guessing atom_site_fract: ", record.line.view());
  ++record.warnings.not_an_operation;
  // Must precede the reload, which reads slot nops - 1: if a fourth line is refused, nops drops to
  // 3 and the third operation returns.
  --record.nops;
  record.nsites = 0;
  record.kdum = 4;
  reload_last_operation(record);
  record.op_text = record.prev_op_text;
}

}  // namespace

ListEnd read_operation_list(Conversion& run) {
  RunRecord& record = run.record;
  for (;;) {
    run.require_line();
    if (run.tracing()) run.emit(kTraceLine, "ck_i40 >>", record.line.view(), "<<");
    if (is_ending_line(record.line)) return ListEnd::kEndingLine;
    record.prev_op_text = record.op_text;
    record.op_text.assign(record.line.columns(1, 30));
    parse_operation_line(run);
    ++record.nops;  // the slot beyond the capacity takes the line that overflows it
    store_operation(record);
    write_op_line(run);
    // Tested before the capacity, so an atom row right after a full list is uncounted instead of
    // stopping the run.
    if (!is_operation(record)) {
      hand_over_to_atom_rows(run);
      return ListEnd::kFirstAtomRow;
    }
    if (record.nops > kMaxOps) stop_with_text(StopReason::kTooManyOperations);
  }
}

}  // namespace lf

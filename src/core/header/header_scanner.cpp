#include "core/header/header_scanner.hpp"

#include <string_view>

#include "core/header/tags.hpp"
#include "core/run/run_end.hpp"
#include "core/text_in/remparen.hpp"
#include "core/text_out/shared_layouts.hpp"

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

void scan_header(Conversion& run) {
  RunRecord& record = run.record;
  for (;;) {
    if (!run.read_line()) end_before_opener(run);
    run.read_word();
    if (run.tracing()) run.emit(kTraceWord, "ck_i10", record.ios, ">>", record.word.view(), "<<");
    // A line that starts with no tag is left as it was read, so its first item is still in
    // `word` for the comparison with the operation tags.
    if (act_on_tag(run)) continue;
    if (record.word.equals_padded(kOperationTagXyz) ||
        record.word.equals_padded(kOperationTagSymop))
      return;
  }
}

}  // namespace lf

/*
 * Steps through the input line by line to the x-coordinate tag, leaving in the record how many
 * columns precede it. The first "_atom" line starts the count, which the second search continues
 * from the line after it.
 */
#include "core/sites/loop_locator.hpp"

#include <cstdint>

#include "core/text_out/shared_layouts.hpp"

namespace lf {
namespace {

constexpr auto kFound = layout<"(a,i2,a)">;

void find_first_atom_line(Conversion& run) {
  RunRecord& record = run.record;
  do {
    run.require_line();
    run.read_word();
    if (run.tracing()) run.emit(kTraceWord, "ck_i55", record.ios, ">>", record.word.view(), "<<");
  } while (!record.word.starts_with("_atom"));
}

void count_columns_to_x(Conversion& run) {
  RunRecord& record = run.record;
  // The "_atom" line already found is column one. With one more tag before x, the count goes 1, 2,
  // 3 and ends at 2.
  record.kdum = 1;
  for (;;) {
    run.require_line();
    run.read_word();
    if (record.line.starts_with("loop_")) {
      run.emit(kCheckLine, "loop_ reset kdum ", record.line.columns(1, 20));
      record.kdum = 0;
      continue;
    }
    if (record.kdum < INT32_MAX) ++record.kdum;  // only a file of billions of lines could reach it
    if (record.word.equals_padded("_atom_site_fract_x")) break;
  }
  // The x tag was counted too, so it is taken off again.
  --record.kdum;
}

}  // namespace

void locate_atom_site_loop(Conversion& run) {
  run.record.half_coordinate = false;
  find_first_atom_line(run);
  count_columns_to_x(run);
  run.emit(kFound, "list of given fractional coordinates(kdum=", run.record.kdum, " ):");
}

}  // namespace lf

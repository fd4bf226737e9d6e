/*
 * Reads forward to the _atom_site_fract_x line and leaves in kdum the number of lines between the
 * loop's start and it. The first _atom line starts the count at 1, and a later loop_ line restarts
 * it.
 */
#include "sites/loop_locator.hpp"

#include <cstdint>

#include "records/shared_layouts.hpp"

namespace lf {
namespace {

constexpr auto kFound = layout<"(a,i2,a)">;

void find_first_atom_line(Conversion& run) {
  ConversionState& s = run.state;
  do {
    run.require_line();
    run.read_word();
    if (run.tracing()) run.emit(kTraceWord, "ck_i55", s.ios, ">>", s.word.view(), "<<");
  } while (!s.word.starts_with("_atom"));
}

void count_columns_to_x(Conversion& run) {
  ConversionState& s = run.state;
  s.kdum = 1;
  for (;;) {
    run.require_line();
    run.read_word();
    if (s.line.starts_with("loop_")) {
      run.emit(kCheckLine, "loop_ reset kdum ", s.line.columns(1, 20));
      // The count so far belonged to an earlier loop; the new loop's first line becomes 1.
      s.kdum = 0;
      continue;
    }
    if (s.kdum < INT32_MAX) ++s.kdum;  // only a file of billions of lines could reach it
    if (s.word.equals_padded("_atom_site_fract_x")) break;
  }
  // The x line was counted too: a label line followed by x gives 2, so kdum ends as 1.
  --s.kdum;
}

}  // namespace

void locate_atom_site_loop(Conversion& run) {
  run.state.half_coordinate = false;
  find_first_atom_line(run);
  count_columns_to_x(run);
  run.emit(kFound, "list of given fractional coordinates(kdum=", run.state.kdum, " ):");
}

}  // namespace lf

/*
 * Echoes the line that ended the operation list, makes sure the run has a cell, and lists the
 * symmetry operations. When no cell was found earlier, the input is read forward from the buffered
 * line to the first cell tag, and six values are taken from there into the run record. A run that
 * already has its cell reads no further lines here.
 */
#include "core/sites/late_cell.hpp"

#include "core/basics/table_index.hpp"
#include "core/header/cell_geometry.hpp"
#include "core/header/header_scanner.hpp"
#include "core/header/tags.hpp"
#include "core/run/run_end.hpp"
#include "core/text_out/shared_layouts.hpp"

namespace lf {
namespace {

constexpr auto kOperation = layout<"(i5/(4f10.3))">;

// The buffered line is tested before another is read, so a cell tag already there is not passed
// over. The loop relies on quiet_end not returning.
void find_cell_block(Conversion& run) {
  while (!run.record.line.starts_with(kCellTags[0])) {
    if (!run.read_line()) {
      run.emit(kOneText, "no _cell_length_a found");
      quiet_end();
    }
  }
}

// Six consecutive lines, taken by position: a, b, c, alpha, beta, gamma.
void read_cell_block(Conversion& run) {
  // The search left the first line in the buffer, so reading starts before any advance.
  RunRecord& record = run.record;
  read_cell_line(run, 16, "ck_cell_a>>", record.cell_a);
  run.require_line();
  read_cell_line(run, 16, nullptr, record.cell_b);
  run.require_line();
  read_cell_line(run, 16, nullptr, record.cell_c);
  run.require_line();
  read_cell_line(run, 18, nullptr, record.alpha);
  run.require_line();
  read_cell_line(run, 18, "ck_Be>>", record.beta);
  run.require_line();
  read_cell_line(run, 18, nullptr, record.gamma);
  build_cell_from_parameters(run);
}

void list_operations(Conversion& run) {
  const RunRecord& record = run.record;
  run.emit(kCountLine, record.nops, " symmetry operations");
  for (std::int32_t i = 1; i <= record.nops; ++i) {
    const auto& m = record.ops[at(i - 1)].m;
    run.emit(kOperation, i, m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
             m[2][0], m[2][1], m[2][2], m[2][3]);
  }
}

}  // namespace

void late_cell_and_listing(Conversion& run) {
  run.emit(kCheckLine, "ck_s", run.record.line.view());
  if (!run.record.cell_found) {
    find_cell_block(run);
    read_cell_block(run);
  }
  list_operations(run);
}

}  // namespace lf

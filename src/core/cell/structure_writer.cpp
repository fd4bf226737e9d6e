#include "core/cell/structure_writer.hpp"

#include "core/cell/cell_filling.hpp"
#include "core/text_out/shared_layouts.hpp"

namespace lf {
namespace {

constexpr auto kKeyword = layout<"(/a)">;
constexpr auto kVectors = layout<"(10x,3f20.14)">;
constexpr auto kAtomLine = layout<"(a2,8x,3f20.14,i3,i4,2f7.3,2x,3f8.4)">;
constexpr auto kEndLine = layout<"(a,2i4,2x,L1,2x,a,4(i5,2i3))">;

// Two fields of every atom line that the run never sets: a warning number and a second
// distance, written as the zeros they always are.
constexpr std::int32_t kNoWarning = 0;
constexpr double kNoSecondDistance = 0.0;

void write_cell_vectors(Conversion& run) {
  const auto& v = run.record.cell_vectors;
  run.emit(kOneText, "$cell vectors");
  run.emit(kVectors, v[0][0], v[1][0], v[2][0], v[0][1], v[1][1], v[2][1], v[0][2], v[1][2],
           v[2][2]);
}

void write_coordinates(Conversion& run) {
  const RunRecord& record = run.record;
  run.emit(kOneText, "$coordinates");
  for (std::int32_t n = 1; n <= record.natoms; ++n) {
    auto i = static_cast<std::size_t>(n - 1);
    const auto& c = record.cart[i];
    run.emit(kAtomLine, record.atom_symbol[i].view(), c[0], c[1], c[2], kNoWarning, n, record.hd[i],
             kNoSecondDistance);
  }
}

void write_end_line(Conversion& run) {
  const RunRecord& record = run.record;
  const auto& k = record.coefficients;
  const auto& t = record.trans_twelfths;
  run.emit(kEndLine, "$end   ", record.nops, record.quoted_count, record.op_num,
           record.op_text.view(), k[0][0], k[0][1], k[0][2], k[1][0], k[1][1], k[1][2], k[2][0],
           k[2][1], k[2][2], t[0], t[1], t[2]);
}

}  // namespace

void write_structure(Conversion& run) {
  RunRecord& record = run.record;
  run.emit(kCountLine, record.natoms, " atoms in cell");
  run.emit(kKeyword, record.half_coordinate ? "$allface" : "$allbonds");
  if (record.partial_occupancy) {
    run.emit(kOneText, "$title Warning fractional site occupation");
    record.warnings.partial_occupancy = 1;
  }
  // The nearest distances are the atom lines' last measured field, and callers of the record
  // read them too; a run for a caller that wants neither leaves them unmeasured.
  if (run.out.wants_nearest())
    measure_cell_atoms(record);
  else
    place_cell_atoms(record);
  write_cell_vectors(run);
  write_coordinates(run);
  write_end_line(run);
}

}  // namespace lf

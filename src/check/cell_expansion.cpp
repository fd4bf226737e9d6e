#include "check/cell_expansion.hpp"

#include "core/cell/cell_filling.hpp"
#include "core/run/conversion.hpp"
#include "core/run/run_end.hpp"
#include "core/sites/site_rules.hpp"
#include "core/text_in/line_reader.hpp"
#include "core/text_out/writer.hpp"

namespace lf::check {
namespace {

constexpr double kDenominator = 24.0;  // the full reader holds operations in 24ths

SymmetryOp operation_of(const FullOperation& full) {
  SymmetryOp op{};
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) op.m[r][c] = full.rotation[r][c] / kDenominator;
    op.m[r][3] = full.translation[r] / kDenominator;
  }
  return op;
}

}  // namespace

bool expand_cell(const std::vector<FullSite>& sites, const std::vector<FullOperation>& operations,
                 RunRecord& cell) {
  cell.natoms = 0;
  if (operations.size() > static_cast<std::size_t>(kMaxOps)) return false;
  cell.nops = static_cast<std::int32_t>(operations.size());
  for (std::size_t k = 0; k < operations.size(); ++k) cell.ops[k] = operation_of(operations[k]);
  // More sites than the table holds give more atoms than the cell holds.
  const bool all_sites = sites.size() <= static_cast<std::size_t>(kMaxSites);
  cell.nsites = static_cast<std::int32_t>(all_sites ? sites.size() : kMaxSites);
  for (std::size_t s = 0; s < static_cast<std::size_t>(cell.nsites); ++s) {
    cell.site_symbol[s] = Symbol(std::string_view("  "));
    for (std::size_t r = 0; r < 3; ++r) cell.coor[s][r] = snapped_to_thirds(sites[s].xyz[r]);
  }
  MemorySource nothing("");
  LineReader input(nothing, cell.input_block);
  NullSink discarded;
  BufferedWriter out(discarded, cell.output_block);
  Conversion run{cell, input, out};
  try {
    fill_cell(run);
  } catch (const RunEnd&) {
    return false;  // the cell is full
  }
  return all_sites;
}

}  // namespace lf::check

/*
 * Copies a run's results out of its RunRecord into flat vectors that no longer depend on the
 * record. convert_in_memory converts the bytes and then takes the structure from the same record,
 * which has to happen before another run reuses it. Several vectors are appended to, so the
 * Structure handed to take_structure must start empty, or new operations and atoms would follow
 * old ones.
 */
#include "converted_file.hpp"

#include <cmath>

#include "core/conversion/latticefiller.hpp"
#include "core/text_out/writer.hpp"

namespace lf::python {
namespace {

template <typename T, std::size_t N>
void append_all(std::vector<T>& to, const std::array<T, N>& values) {
  to.insert(to.end(), values.begin(), values.end());
}

// Cuts spaces only, not tabs; a text of spaces alone comes out empty.
std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void take_operations(const RunRecord& record, Structure& structure) {
  const auto count = static_cast<std::size_t>(record.nops);
  structure.rotations.reserve(9 * count);
  structure.translation_twelfths.reserve(3 * count);
  structure.translations.reserve(3 * count);
  for (std::size_t k = 0; k < count; ++k) {
    const SymmetryOp& op = record.ops[k];
    for (int r = 0; r < 3; ++r) {
      // Coefficient r, c of operation k lands at 9k + 3r + c: row 2, column 0 of operation 1 at
      // 15.
      for (int c = 0; c < 3; ++c)
        structure.rotations.push_back(static_cast<std::int32_t>(op.m[r][c]));
      // The translation was stored as a whole number of twelfths divided by twelve; the nearest
      // whole number gives the twelfths back exactly.
      structure.translation_twelfths.push_back(
          static_cast<std::int32_t>(std::lround(op.m[r][3] * kTwelve)));
      structure.translations.push_back(op.m[r][3]);
    }
  }
}

void take_cell_atoms(const RunRecord& record, Structure& structure) {
  const auto count = static_cast<std::size_t>(record.natoms);
  structure.symbols.assign(record.atom_symbol.data(), record.atom_symbol.data() + count);
  for (std::size_t n = 0; n < count; ++n) {
    append_all(structure.fractional, record.frac[n]);
    append_all(structure.cartesian, record.cart[n]);
  }
  structure.nearest.assign(record.hd.begin(), record.hd.begin() + count);
  structure.site_of_atom.assign(record.atom_site.begin(), record.atom_site.begin() + count);
  structure.labels.reserve(count);
  structure.occupancies.reserve(count);
  for (std::size_t n = 0; n < count; ++n) {
    // Site numbers count from 1 and the site tables from 0, so site 1 reads entry 0; a 0 here
    // would wrap to a huge index.
    const auto site = static_cast<std::size_t>(record.atom_site[n] - 1);
    structure.labels.emplace_back(without_trailing_blanks(record.site_label[site].view()));
    structure.occupancies.push_back(record.site_occupancy[site]);
  }
}

}  // namespace

void take_structure(const RunRecord& record, const RunOutcome& outcome, Structure& structure) {
  // The record holds vector k as column k, the structure one vector after another: y (r = 1) of
  // vector 2 goes to 7.
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 3; ++r) structure.cell_vectors[3 * k + r] = record.cell_vectors[r][k];
  take_operations(record, structure);
  if (outcome.ending == Ending::kComplete) take_cell_atoms(record, structure);
}

ConvertedFile convert_in_memory(std::string_view bytes, bool trace, RunRecord& record) {
  ConvertedFile converted;
  StringSink output;
  converted.outcome = convert_bytes(bytes, trace, output, record);
  converted.output = std::move(output.text);
  take_structure(record, converted.outcome, converted.structure);
  return converted;
}

}  // namespace lf::python

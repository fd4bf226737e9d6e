/*
 * Turns a conversion's record into a CellPicture, plain data for the drawing code. picture_of_run
 * goes first and copies the cell and the atoms; add_full_reading may then lay the atoms of the
 * full reading over them, with marks where the two differ; has_drawing tells last whether there
 * are atoms in a finite cell. The marks are indices into the picture's two atom lists, so neither
 * list may be reordered once they are made.
 */
#include "picture/run_picture.hpp"

#include <cmath>
#include <memory>
#include <utility>

#include "check/cell_expansion.hpp"
#include "check/evidence_text.hpp"
#include "core/basics/table_index.hpp"
#include "core/header/cell_geometry.hpp"
#include "core/run/conversion.hpp"
#include "picture/difference_marks.hpp"

namespace lf::picture {
namespace {

void take_vectors(const double (&cell_vectors)[3][3], CellPicture& picture) {
  // The record keeps vector k in column k and the picture keeps it in row k, so the copy
  // transposes: cell_vectors[2][0] becomes vectors[0][2].
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 3; ++r) picture.vectors[at(k)][at(r)] = cell_vectors[r][k];
}

// The cell of the full reading's parameters, in the frame the conversion builds its cells in
// (by the conversion's own cell step, on a record of its own).
void take_full_reading_cell(const check::FullReading& full, CellPicture& picture) {
  const auto record = std::make_unique<RunRecord>();
  RunRecord& scratch = *record;
  scratch.cell_a = full.cell[0];
  scratch.cell_b = full.cell[1];
  scratch.cell_c = full.cell[2];
  scratch.alpha = full.cell[3];
  scratch.beta = full.cell[4];
  scratch.gamma = full.cell[5];
  scratch.lengths_found = true;
  scratch.angles_found = true;
  MemorySource nothing("");
  LineReader input(nothing, scratch.input_block);
  NoTextSink discarded;
  BufferedWriter out(discarded, scratch.output_block);
  Conversion run{scratch, input, out};
  cell_step(run);
  take_vectors(scratch.cell_vectors, picture);
}

// An explicit list of operations wins over the named group's. An unreadable operation rules out
// both, and on null add_full_reading leaves the picture as it is. The pointer leads into `full`
// and lives no longer than it.
const std::vector<check::FullOperation>* file_operations(const check::FullReading& full) {
  if (!full.unreadable_operation.empty()) return nullptr;
  if (full.operations) return &*full.operations;
  if (full.named_group_operations) return &*full.named_group_operations;
  return nullptr;
}

// Sites are numbered from 1: with three sites, 3 gives sites[2], while 0 and 4 give null.
const check::FullSite* full_site(const check::FullReading& full, int site) {
  if (site < 1 || at(site) > full.sites.size()) return nullptr;
  return &full.sites[at(site - 1)];
}

std::vector<PictureAtom> full_reading_atoms(const check::FullReading& full,
                                            const std::vector<check::FullOperation>& operations) {
  check::FullCell cell;
  check::expand_cell(full.sites, operations, cell);
  std::vector<PictureAtom> atoms;
  atoms.reserve(at(cell.natoms));
  for (int n = 0; n < cell.natoms; ++n) {
    PictureAtom atom;
    atom.frac = cell.frac[at(n)];
    atom.site = cell.site[at(n)];
    if (const check::FullSite* site = full_site(full, atom.site)) {
      atom.element = site->element;
      atom.label = site->label;
    }
    atoms.push_back(std::move(atom));
  }
  return atoms;
}

bool finite_cell(const CellPicture& picture) {
  for (const auto& vector : picture.vectors)
    for (double v : vector)
      if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

CellPicture picture_of_run(std::string title, const RunRecord& record, const RunOutcome& outcome) {
  CellPicture picture;
  picture.title = std::move(title);
  if (record.cell_found) take_vectors(record.cell_vectors, picture);
  if (outcome.ending != Ending::kComplete) return picture;
  picture.atoms.reserve(at(record.natoms));
  for (int n = 0; n < record.natoms; ++n) {
    PictureAtom atom;
    atom.element = check::trimmed(record.atom_symbol[at(n)].view());
    atom.frac = record.frac[at(n)];
    atom.site = record.atom_site[at(n)];
    // An atom whose site number is out of range is kept, with an empty label.
    if (atom.site >= 1 && atom.site <= record.nsites)
      atom.label = check::trimmed(record.site_label[at(atom.site - 1)].view());
    picture.atoms.push_back(std::move(atom));
  }
  return picture;
}

// The span looks into the record, in the order of picture.atoms, so it is good only while the
// record still holds this run.
std::span<const double> nearest_of_run(const RunRecord& record, const RunOutcome& outcome) {
  if (outcome.ending != Ending::kComplete) return {};
  return {record.hd.data(), at(record.natoms)};
}

void add_full_reading(CellPicture& picture, std::span<const double> nearest,
                      const check::FullReading& full, const check::FileCheck& check) {
  if (!full.unreadable.empty() || full.no_sites) return;
  if (check.verdict != check::Verdict::kDiffers) return;
  const std::vector<check::FullOperation>* operations = file_operations(full);
  if (operations == nullptr) return;
  std::vector<PictureAtom> reading = full_reading_atoms(full, *operations);
  const bool has_cell = picture.atoms.empty() ? full.has_cell : true;
  // Without converted atoms the reading's own cell is used, and it replaces even a cell that the
  // run had found.
  if (picture.atoms.empty() && full.has_cell) take_full_reading_cell(full, picture);
  if (!has_cell) return;
  DifferenceMarks marks = mark_differences(picture.atoms, nearest, reading);
  // The marks are made before the reading is moved from. When there are none, the reading is
  // dropped and the picture shows the conversion alone.
  if (marks.missing.empty() && marks.excess.empty() && marks.other_element.empty()) return;
  picture.reading = std::move(reading);
  picture.marks = std::move(marks);
}

bool has_drawing(const CellPicture& picture) {
  return finite_cell(picture) && (!picture.atoms.empty() || !picture.reading.empty());
}

}  // namespace lf::picture

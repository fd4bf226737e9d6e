/*
 * Carries what a drawing needs from a checked run to a later request for the picture. The first
 * function stores the full reading's atoms, marks and perhaps cell in the ConvertedFile; the
 * second builds a picture from that and the converted structure.
 */
#include "result_drawing.hpp"

#include <utility>

#include "check/check_conversion.hpp"
#include "check/evidence_text.hpp"
#include "core/basics/table_index.hpp"
#include "picture/run_picture.hpp"

namespace lf::python {

// Has to run while the check still holds its last result and workspace, since both are read here.
void keep_reading_for_drawing(const RunRecord& record, const RunOutcome& outcome,
                              batch::ConversionCheck& check, ConvertedFile& converted) {
  picture::CellPicture picture = picture::picture_of_run("", record, outcome);
  picture::add_full_reading(picture, picture::nearest_of_run(record, outcome),
                            check.workspace().full, check.last_check());
  // With no reading to show, the drawn fields of the result are left as they were.
  if (picture.reading.empty()) return;
  converted.drawn_reading = std::move(picture.reading);
  converted.drawn_marks = std::move(picture.marks);
  // A conversion without atoms is drawn in the full reading's cell.
  if (picture.atoms.empty()) converted.drawn_cell = picture.vectors;
}

picture::CellPicture picture_of_result(const ConvertedFile& file, std::string title) {
  const Structure& structure = file.structure;
  picture::CellPicture picture;
  picture.title = std::move(title);
  // The nine numbers lie vector after vector: component 2 of vector 1 is number 3 * 1 + 2 = 5.
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 3; ++r)
      picture.vectors[at(k)][at(r)] = structure.cell_vectors[at(3 * k + r)];
  if (file.drawn_cell) picture.vectors = *file.drawn_cell;
  const std::size_t atoms = structure.symbols.size();
  picture.atoms.reserve(atoms);
  for (std::size_t n = 0; n < atoms; ++n) {
    picture::PictureAtom atom;
    atom.element = check::trimmed(structure.symbols[n].view());
    for (std::size_t r = 0; r < 3; ++r) atom.frac[r] = structure.fractional[3 * n + r];
    // Sites and labels may be fewer than the atoms; an atom past their end gets site 0 or no
    // label.
    atom.site = n < structure.site_of_atom.size() ? structure.site_of_atom[n] : 0;
    if (n < structure.labels.size()) atom.label = structure.labels[n];
    picture.atoms.push_back(std::move(atom));
  }
  picture.reading = file.drawn_reading;
  picture.marks = file.drawn_marks;
  return picture;
}

}  // namespace lf::python

#pragma once
// One conversion as the Python module hands it over: the exact standard output, how the run
// ended and the structure it built, copied out of the run record so that the record can serve
// the next file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/difference.hpp"
#include "core/run/run_end.hpp"
#include "core/run/run_record.hpp"
#include "picture/cell_picture.hpp"

namespace lf::python {

// The structure as values. The cell atoms are there only when the run completed, that is when
// it wrote its "$coordinates" block: a run that ended earlier never measured its atoms.
struct Structure {
  std::array<double, 9> cell_vectors{};    // vector k's x, y, z at 3k, 3k+1, 3k+2 (bohr)
  std::vector<Symbol> symbols;             // as the "$coordinates" lines write them
  std::vector<double> fractional;          // 3 per atom
  std::vector<double> cartesian;           // 3 per atom, bohr
  std::vector<double> nearest;             // 1 per atom, bohr
  std::vector<std::int32_t> site_of_atom;  // 1 per atom, site numbers from 1
  // Each atom's site in the file's words: its label (the row's first item) and the occupancy
  // the row counts with.
  std::vector<std::string> labels;
  std::vector<double> occupancies;
  // The stored symmetry operations: 9 coefficients per operation (row r = new coordinate,
  // column c = old x, y, z), 3 translations in twelfths and 3 translations as fractions.
  std::vector<std::int32_t> rotations;
  std::vector<std::int32_t> translation_twelfths;
  std::vector<double> translations;
};

struct ConvertedFile {
  std::string output;  // exactly the command-line program's standard output
  RunOutcome outcome;
  Structure structure;
  // The differences from a full reading of the file, when a check or the fix was asked for.
  std::optional<check::FileCheck> check;
  // With the fix: "as-is", "fixed (...)" or "not fixable: ...", and for a fixed file the
  // normalized text that was converted instead of the file (`output`, `outcome` and
  // `structure` are then that text's).
  std::optional<std::string> fix;
  std::optional<std::string> normalized;
  // For the drawing, where the check differed in where atoms stand: the full reading's atoms,
  // the marks of the differences and, for a conversion without atoms, the full reading's cell.
  std::vector<picture::PictureAtom> drawn_reading;
  picture::DifferenceMarks drawn_marks;
  std::optional<std::array<std::array<double, 3>, 3>> drawn_cell;
};

// What `record` holds after the run that ended with `outcome`.
void take_structure(const RunRecord& record, const RunOutcome& outcome, Structure& structure);

// Converts bytes already in memory as if they were the input file, on `record`.
ConvertedFile convert_in_memory(std::string_view bytes, bool trace, RunRecord& record);

}  // namespace lf::python

#pragma once
// The one record a conversion works on, from start-up to its end. Every table has a fixed
// capacity; the record is allocated once per run and never copied.
#include <array>
#include <cstdint>

#include "core/basics/fixed_text.hpp"
#include "core/run/limits.hpp"
#include "core/run/record_memory.hpp"
#include "core/run/run_end.hpp"
#include "core/run/scratch.hpp"
#include "core/run/unfilled_table.hpp"
#include "core/text_in/line_reader.hpp"
#include "core/text_out/writer.hpp"

namespace lf {

inline constexpr double kBohr = 0.529177;
inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kTwelve = 12.0;

using Symbol = FixedText<2>;
using OpText = FixedText<30>;
using RowItemText = FixedText<8>;
using ItemText = FixedText<80>;  // one item of a line, as long as the line

// One symmetry operation: m[r][c] with r the new coordinate (0..2), c the coefficient of the
// old x, y, z (0..2) or the translation (3).
struct SymmetryOp {
  double m[3][4];
};

// The record's small fields, each with its start-up value. A run may read any of them before it
// writes them, so every run starts from a fresh copy of this part.
struct RunStart {
  // Run control.
  LineBuffer line;
  bool trace = false;
  ItemText word{std::string_view("error reading")};
  std::int32_t ios = 0;

  // Cell. Without a cell the vectors stay zero.
  bool lengths_found = false;
  bool angles_found = false;
  bool cell_found = false;
  // Cell lengths: angstrom as read, bohr after the cell step.
  double cell_a = 0, cell_b = 0, cell_c = 0;
  // Cell angles: degrees as read, radians after the cell step.
  double alpha = 0, beta = 0, gamma = 0;
  double cell_vectors[3][3] = {};  // [component r][vector k], bohr

  // Symmetry operations (the table itself is below).
  std::int32_t nops = 0;  // operations stored
  OpText op_text{std::string_view("no symmetry operations")};
  OpText prev_op_text;
  std::int32_t quoted_count = 0;  // operation lines in which an opening quote was found
  bool op_num = false;            // the current operation line had an item before its operation
  std::int32_t coefficients[3][3] = {};  // [row][letter] of the current operation line
  std::int32_t trans_twelfths[3] = {};
  std::int32_t letter_index = 0;  // the parser's last letter, kept from line to line

  // Atom sites.
  std::int32_t kdum = 0;           // items in front of the x coordinate in each atom-site row
  std::int32_t nsites = 0;         // sites stored
  bool half_coordinate = false;    // a stored site coordinate is exactly plus or minus one half
  bool partial_occupancy = false;  // a row had an occupancy below 0.9

  // Cell atoms.
  std::int32_t natoms = 0;        // cell atoms stored
  bool nearest_measured = false;  // the nearest distances (hd) are those of these cell atoms

  // How often each warning was written, for callers that sort runs without reading the output.
  RunWarnings warnings;
};

// The tables hold no start-up values: a run reads an entry only after writing it, up to the
// table's count (the site reader gives each site's coordinates their zeros, and its occupancy
// text its blanks, as it takes the site). So a run neither clears them nor touches more of them
// than it fills, and the record can serve one run after another. The tables of texts are left
// unfilled too, so that building the record touches none of their memory.
struct RunRecord : RunStart {
  RunRecord();
  // Records live in memory of their own (see record_memory.hpp).
  static void* operator new(std::size_t bytes) { return allocate_record_memory(bytes); }
  static void operator delete(void* memory, std::size_t bytes) noexcept {
    release_record_memory(memory, bytes);
  }
  // Gives a record that has served a run the start-up values of a new one.
  void reset();

  // Working memory of the steps that need more than the tables below; kept by reset(). It lies
  // beside the small fields, on a page every run touches anyway.
  Scratch scratch;

  // Symmetry operations. One slot beyond the capacity holds the line that overflows it, so a
  // rejected line there can still be handed over to the atom rows.
  std::array<SymmetryOp, kMaxOps + 1> ops;

  // Atom sites.
  UnfilledTable<Symbol, kMaxSites> site_symbol;
  std::array<std::array<double, 3>, kMaxSites> coor;  // fractional x, y, z of each site
  // Kept for callers that show the structure in the file's words: each stored row's first item,
  // its site label, and the occupancy the row counts with.
  UnfilledTable<ItemText, kMaxSites> site_label;
  std::array<double, kMaxSites> site_occupancy;

  // Cell atoms.
  UnfilledTable<Symbol, kMaxAtoms> atom_symbol;
  std::array<std::int32_t, kMaxAtoms> atom_site;      // the site each cell atom was made from
  std::array<std::array<double, 3>, kMaxAtoms> frac;  // fractional coordinates
  std::array<std::array<double, 3>, kMaxAtoms> cart;  // Cartesian coordinates, bohr
  // Distance to the nearest other cell atom that is not hydrogen, bohr (99.0 when none is nearer).
  std::array<double, kMaxAtoms> hd;

  // The input's read-ahead and the output's buffer, in the record's memory, which a run maps
  // whole, rather than on the stack, where a large run would fault in each of their pages.
  ReadAheadBlock input_block;
  OutputBlock output_block;
};

}  // namespace lf

#pragma once
// The one record a conversion works on, from start-up to its end. Every table has a fixed
// capacity; the record is allocated once per run and never copied.
#include <array>
#include <cstdint>

#include "records/fixed_text.hpp"
#include "records/line_reader.hpp"
#include "run/run_end.hpp"
#include "run/scratch.hpp"

namespace lf {

inline constexpr int kMaxOps = 196;
inline constexpr int kMaxSites = 10000;
inline constexpr int kMaxAtoms = 10000;

inline constexpr double kBohr = 0.529177;
inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kTwelve = 12.0;

using Symbol = FixedText<2>;
using OpText = FixedText<30>;

// One symmetry operation: m[r][c] with r the new coordinate (0..2), c the coefficient of the
// old x, y, z (0..2) or the translation (3).
struct SymmetryOp {
  double m[3][4];
};

struct ConversionState {
  ConversionState();
  // Gives a record that has served a run the start-up values of a new one.
  void reset();

  // Run control.
  LineBuffer line;
  bool trace = false;
  FixedText<80> word;
  std::int32_t ios = 0;

  // Cell.
  bool lengths_found = false;
  bool angles_found = false;
  bool cell_found = false;
  double cell_a = 0, cell_b = 0, cell_c = 0;
  double alpha = 0, beta = 0, gamma = 0;
  double cell_vectors[3][3] = {};  // [component r][vector k]

  // Symmetry operations. One slot beyond the capacity holds the line that overflows it, so a
  // rejected line there can still be handed over to the atom rows.
  std::array<SymmetryOp, kMaxOps + 1> ops{};
  std::int32_t nops = 0;
  OpText op_text;
  OpText prev_op_text;
  std::int32_t quoted_count = 0;
  bool op_num = false;
  std::int32_t coefficients[3][3] = {};  // [row][letter]
  std::int32_t trans_twelfths[3] = {};
  std::int32_t letter_index = 0;  // the parser's last letter, kept from line to line

  // Atom sites.
  std::int32_t kdum = 0;
  std::int32_t nsites = 0;
  std::array<Symbol, kMaxSites> site_symbol;
  std::array<std::array<double, 3>, kMaxSites> coor{};
  bool half_coordinate = false;
  bool partial_occupancy = false;

  // Cell atoms.
  std::int32_t natoms = 0;
  std::array<Symbol, kMaxAtoms> atom_symbol;
  std::array<std::array<double, 3>, kMaxAtoms> frac{};
  std::array<std::array<double, 3>, kMaxAtoms> cart{};
  std::array<double, kMaxAtoms> hd{};
  std::array<double, kMaxAtoms> hs{};
  std::array<std::int32_t, kMaxAtoms> iwarn{};

  // How often each warning was written, for callers that sort runs without reading the output.
  RunWarnings warnings;

  // Working memory of the steps that need more than the tables above; kept by reset().
  Scratch scratch;
};

}  // namespace lf

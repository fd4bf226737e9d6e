// Cell filling (bringing positions into the cell, dropping duplicates, the capacity stop), the
// measuring of the cell atoms and the structure writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cell/cell_filling.hpp"
#include "core/cell/structure_writer.hpp"
#include "core/conversion/latticefiller.hpp"
#include "core/run/run_end.hpp"
#include "support/phase_runner.hpp"
#include "support/text_helpers.hpp"

namespace lf {
namespace {

using namespace testing_text;

// Checks how sites and symmetry operations become the atoms of a cell, how those atoms are
// measured, and how the closing section is printed. The tests of single phases write a RunRecord
// by hand through fill, measured or direct assignments, so no input text is parsed. The filling is
// also called on bare tables, where the size of the output spans sets the capacity. The last tests
// send generated text through convert_bytes and reach the limit of ten thousand atoms in whole
// runs. Expected coordinates and distances are compared exactly, so the order of arithmetic and
// the sign of zero can matter.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The twelve numbers are three rows of four, the fourth of each row being the translation. Entry 4
// * r + c goes to m[r][c], so rows[7] becomes m[1][3], the shift along y.
SymmetryOp op(std::array<double, 12> rows) {
  SymmetryOp o;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) o.m[r][c] = rows[static_cast<std::size_t>(4 * r + c)];
  return o;
}

const SymmetryOp kIdentity = op({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
// Takes x = 0.25 to -0.25, which the filling stores as 0.75; the origin is mapped onto itself.
const SymmetryOp kInversion = op({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0});
const SymmetryOp kMirrorX = op({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});

// The identity moved by t along x.
SymmetryOp shifted_x(double t) {
  // t goes in unreduced, so a test can pass -1e-8 or 1.1e-4 to place an image just across a face
  // or just beyond the duplicate tolerance.
  return op({1, 0, 0, t, 0, 1, 0, 0, 0, 0, 1, 0});
}

// One entry of the site table. The symbol is two characters wide, padded with a blank for
// one-letter elements such as "C ".
struct Site {
  const char* symbol;
  std::array<double, 3> xyz;
};

// A run record holding the given sites and operations, and what fill cell made of it.
struct Filled {
  // Held through a pointer, so returning a Filled hands over the pointer and leaves the record
  // where it was built.
  std::unique_ptr<RunRecord> record = std::make_unique<RunRecord>();
  std::string output;
  // Empty when the phase ran to its end; holds the outcome when the phase ended the run early, as
  // it does with a full atom table.
  std::optional<RunOutcome> ended;
};

// Sets up a fresh record, runs fill_cell alone on it and collects the results. The sites and
// operations given must fit the record's tables, because they are stored by index without asking
// for room.
Filled fill(const std::vector<Site>& sites, const std::vector<SymmetryOp>& ops) {
  Filled f;
  RunRecord& record = *f.record;
  for (const Site& site : sites) {
    // nsites is both the index of the next free entry and the count, so it goes up only after
    // symbol and coordinates are stored under the old value.
    record.site_symbol[static_cast<std::size_t>(record.nsites)].assign(site.symbol);
    record.coor[static_cast<std::size_t>(record.nsites)] = site.xyz;
    ++record.nsites;
  }
  // The old value of nops is the index and the new one the count, so the first operation lands in
  // ops[0], replacing the identity a new record holds there.
  for (const SymmetryOp& o : ops) record.ops[static_cast<std::size_t>(record.nops++)] = o;
  auto ran = testing_phase::run_phase(record, "", [](Conversion& run) { fill_cell(run); });
  f.ended = ran.ended;
  f.output = ran.output;
  return f;
}

// ---------------------------------------------------------------------------------------------
// Fill cell

TEST(FillCell, CoordinatesAreBroughtIntoTheCellByFourTests) {
  // Pairs an x coordinate with the value kept for it. The expected values move by two cells at
  // most: 2.5 becomes 0.5, but 3.5 stops at 1.5 and -2.5 at -0.5, both still outside the cell.
  struct Case {
    double computed;
    double stored;
  };
  // The upper face is special: 1.0 is stored as 0.0, yet -1e-17 plus one rounds to exactly 1.0 in
  // a double and is stored so. Turning that 1.0 into 0.0 would change the printed atom line
  // checked below.
  const Case cases[] = {
      {1.0, 0.0}, {2.5, 0.5},  {-1.25, 0.75}, {-1e-17, 1.0}, {0.999, 0.999},
      {2.0, 0.0}, {-2.0, 0.0}, {3.5, 1.5},    {-2.5, -0.5},  {0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.computed);
    Filled f = fill({{"C ", {c.computed, 0.25, 0.75}}}, {kIdentity});
    // An assertion, since the checks after it read entry 0 of the atom table.
    ASSERT_EQ(f.record->natoms, 1);
    EXPECT_EQ(f.record->frac[0][0], c.stored);
    EXPECT_EQ(f.record->frac[0][1], 0.25);
    EXPECT_EQ(f.record->frac[0][2], 0.75);
  }
  // The same value seen in print: the atom line shows 1.00000, followed by the atom number and the
  // site number.
  Filled just_below_zero = fill({{"C ", {-1e-17, 0.25, 0.75}}}, {kIdentity});
  EXPECT_EQ(just_below_zero.output,
            "all fractional coordinates constructed:\n"
            "C       1.00000   0.25000   0.75000     1     1  ck_c\n");
}

// Duplicates are judged among the images of one site, by distance across cell faces, with a limit
// between 0.9e-4 and 1.1e-4. Two sites at the same place therefore both stay.
TEST(FillCell, CoincidingCandidatesOfOneSiteAreKeptOnce) {
  struct Case {
    const char* what;
    std::vector<Site> sites;
    std::vector<SymmetryOp> ops;
    int natoms;
  };
  // Across the face, 0.99995 + 0.00009 gives 1.00004, stored as 0.00004, which is still 0.9e-4
  // from the first image. At 1e300 a double has no fractional part left, so the mirrored image
  // counts as the same atom. A NaN compares false with everything, so even two identical
  // candidates are both kept.
  const Case cases[] = {
      {"origin and inversion", {{"Na", {0, 0, 0}}}, {kIdentity, kInversion}, 1},
      {"a half mirrored", {{"Na", {0.5, 0, 0}}}, {kIdentity, kMirrorX}, 1},
      {"across the cell face", {{"Na", {0, 0.3, 0.3}}}, {kIdentity, shifted_x(-1e-8)}, 1},
      {"0.9e-4 apart", {{"Na", {0.2, 0.3, 0.3}}}, {kIdentity, shifted_x(0.9e-4)}, 1},
      {"1.1e-4 apart", {{"Na", {0.2, 0.3, 0.3}}}, {kIdentity, shifted_x(1.1e-4)}, 2},
      {"0.9e-4 apart across the face",
       {{"Na", {0.99995, 0.3, 0.3}}},
       {kIdentity, shifted_x(0.9e-4)},
       1},
      {"far outside the cell", {{"Na", {1e300, 0.3, 0.3}}}, {kIdentity, kMirrorX}, 1},
      {"not a number", {{"Na", {kNaN, 0.3, 0.3}}}, {kIdentity, kIdentity}, 2},
      {"two sites at one place",
       {{"Na", {0.1, 0.2, 0.3}}, {"Cl", {0.1, 0.2, 0.3}}},
       {kIdentity},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Filled f = fill(c.sites, c.ops);
    EXPECT_EQ(f.record->natoms, c.natoms);
    EXPECT_FALSE(f.ended);
  }
}

// A dropped candidate leaves its number to the next; the lower operation wins.
TEST(FillCell, AtomLinesNumberTheAcceptedCandidates) {
  // For Ti at x = 0.25 the second operation gives 0.5 - 0.25 = 0.25 again and is dropped, so the
  // third operation's 0.75 becomes atom 2. For O at 0.5 the second gives 0.0, and the third gives
  // 1.0, stored as 0.0 and dropped.
  Filled f = fill({{"Ti", {0.25, 0, 0}}, {"O ", {0.5, 0.5, 0.5}}},
                  {kIdentity, op({-1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0}), shifted_x(0.5),
                   op({-1, 0, 0, 0, 0, -1, 0, 0.5, 0, 0, 1, 0})});
  EXPECT_EQ(f.output,
            "all fractional coordinates constructed:\n"
            "Ti      0.25000   0.00000   0.00000     1     1  ck_c\n"
            "Ti      0.75000   0.00000   0.00000     2     1  ck_c\n"
            "Ti      0.75000   0.50000   0.00000     3     1  ck_c\n"
            "O       0.50000   0.50000   0.50000     4     2  ck_c\n"
            "O       0.00000   0.50000   0.50000     5     2  ck_c\n"
            "O       0.50000   0.00000   0.50000     6     2  ck_c\n");
  EXPECT_EQ(f.record->natoms, 6);
  // Index 3 is atom 4, the first one made from the second site; the symbol comes from the site,
  // trailing blank included.
  EXPECT_EQ(std::string(f.record->atom_symbol[3].view()), "O ");
}

// With either table empty there are no candidates: the heading is still written, and no atom line
// follows it.
TEST(FillCell, NothingToFill) {
  Filled no_sites = fill({}, {kIdentity});
  Filled no_operations = fill({{"Na", {0, 0, 0}}}, {});
  for (const Filled* f : {&no_sites, &no_operations}) {
    EXPECT_EQ(f->output, "all fractional coordinates constructed:\n");
    EXPECT_EQ(f->record->natoms, 0);
  }
}

// Numbers a grid with x running fastest: 25 steps of 0.04, then 20 of 0.05 in y, then layers of
// 500 at 0.04 in z. For n = 9999 this gives 24 * 0.04 = 0.96, 19 * 0.05 = 0.95 and 19 * 0.04 =
// 0.76. The points stay distinct inside the cell up to a count of 12500.
std::vector<Site> grid_sites(int count) {
  std::vector<Site> sites;
  for (int n = 0; n < count; ++n)
    sites.push_back({"C ", {(n % 25) * 0.04, (n / 25 % 20) * 0.05, (n / 500) * 0.04}});
  return sites;
}

// Approaches the limit from three sides: one image for each of 10000 sites, two images for each of
// 5000, and one candidate more than fits.
TEST(FillCell, TenThousandAtomsFitAndTheNextCandidateStops) {
  Filled full = fill(grid_sites(10000), {kIdentity});
  EXPECT_FALSE(full.ended);
  EXPECT_EQ(full.record->natoms, 10000);
  EXPECT_EQ(last_lines(full.output, 1),
            std::vector<std::string>{"C       0.96000   0.95000   0.76000 10000 10000  ck_c"});

  Filled pairs = fill(grid_sites(5000), {kIdentity, shifted_x(0.5)});
  EXPECT_FALSE(pairs.ended);
  EXPECT_EQ(pairs.record->natoms, 10000);

  // The candidate after atom 10000 would be a duplicate, yet the check comes first.
  Filled over = fill(grid_sites(10000), {kIdentity, kIdentity});
  // The second image of sites 1 to 9999 is dropped while there is still room. Site 10000 fills the
  // last entry with its first image, so its second image ends the run.
  ASSERT_TRUE(over.ended);
  // Running out of room is an ending with status 0 and a text on standard error; the atoms and
  // lines made before it remain.
  EXPECT_EQ(over.ended->exit_status, 0);
  EXPECT_EQ(over.ended->standard_error, "STOP too many atoms\n");
  EXPECT_EQ(over.record->natoms, 10000);
  EXPECT_EQ(last_lines(over.output, 1),
            std::vector<std::string>{"C       0.96000   0.95000   0.76000 10000 10000  ck_c"});
}

// The filling on its own: tables in, atoms out, nothing written; a full table ends it with the
// atoms kept so far and the sites whose every image was placed.
TEST(FillCellAtoms, TablesInAtomsOut) {
  // capacity is the length given to both output tables, and sites_filled can be lower than the
  // number of sites that own atoms in them.
  struct Case {
    const char* what;
    std::vector<Position> sites;
    std::vector<SymmetryOp> ops;
    std::size_t capacity;
    std::vector<std::int32_t> atom_sites;  // the site of each atom kept
    bool complete;
    std::size_t sites_filled;
  };
  // With three entries, the first site takes two (0.25 and 0.75) and the origin takes the third.
  // Its inverted image finds no free entry, so three atoms are kept while only one site counts as
  // filled. Without sites, a capacity of zero is still complete.
  const Case cases[] = {
      {"room for all", {{0.25, 0, 0}, {0, 0, 0}}, {kIdentity, kInversion}, 4, {1, 1, 2}, true, 2},
      {"exactly full", {{0.25, 0, 0}}, {kIdentity, kInversion}, 2, {1, 1}, true, 1},
      // Every candidate is placed before it is tested, so even a duplicate needs a free entry.
      {"a duplicate still needs room",
       {{0.25, 0, 0}, {0, 0, 0}},
       {kIdentity, kInversion},
       3,
       {1, 1, 2},
       false,
       1},
      {"no room", {{0.25, 0, 0}}, {kIdentity}, 0, {}, false, 0},
      {"no sites", {}, {kIdentity}, 0, {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Position> frac(c.capacity);
    std::vector<std::int32_t> site(c.capacity);
    const FilledCell filled = fill_cell_atoms({c.ops, c.sites}, {frac, site});
    EXPECT_EQ(filled.complete, c.complete);
    EXPECT_EQ(filled.sites_filled, c.sites_filled);
    // Must hold before the loop, which reads site[n] for the expected number of atoms.
    ASSERT_EQ(filled.atoms, static_cast<std::int32_t>(c.atom_sites.size()));
    for (std::size_t n = 0; n < c.atom_sites.size(); ++n) EXPECT_EQ(site[n], c.atom_sites[n]);
  }
  std::vector<Position> frac(2);
  std::vector<std::int32_t> site(2);
  // z = 1.0 is on the upper face and is stored as 0.0; its inverted image, -1.0, is raised by one
  // cell to 0.0 as well. Both atoms remain because x differs, 0.25 against 0.75.
  const std::vector<Position> sites = {{0.25, 0.5, 1.0}};
  const std::vector<SymmetryOp> ops = {kIdentity, kInversion};
  fill_cell_atoms({ops, sites}, {frac, site});
  EXPECT_EQ(frac[0], (Position{0.25, 0.5, 0.0}));
  EXPECT_EQ(frac[1], (Position{0.75, 0.5, 0.0}));
}

// ---------------------------------------------------------------------------------------------
// Measure cell atoms

struct Atom {
  // An atom as the filling would leave it, except that tests may put frac outside the cell or make
  // it NaN.
  const char* symbol;
  std::array<double, 3> frac;
};

// Builds a cube with the given edge, or no cell at all for edge 0, and measures the atoms in it.
// Only the diagonal is set, so the cell vectors rely on the zeros a new record starts with.
std::unique_ptr<RunRecord> measured(const std::vector<Atom>& atoms, double edge) {
  auto record = std::make_unique<RunRecord>();
  for (int r = 0; r < 3; ++r) record->cell_vectors[r][r] = edge;
  for (const Atom& a : atoms) {
    auto n = static_cast<std::size_t>(record->natoms++);
    record->atom_symbol[n].assign(a.symbol);
    record->frac[n] = a.frac;
    // No distance is negative, so an entry that measure_cell_atoms failed to write would show up
    // as -1.
    record->hd[n] = -1.0;
  }
  measure_cell_atoms(*record);
  return record;
}

// Distances go to the nearest atom that is not hydrogen, whatever the atom itself is.
TEST(MeasureCellAtoms, NearestNonHydrogenDistance) {
  // hd lists the expected distance for each atom in order, in the length unit of edge; 99.0 stands
  // where no suitable neighbour was found.
  struct Case {
    const char* what;
    std::vector<Atom> atoms;
    double edge;
    std::vector<double> hd;
  };
  // Atoms at 0.05 and 0.9 are 0.85 apart directly but 0.15 through the next cell, hence 1.5 for an
  // edge of 10. For 0 and 2.4 the nearest image is two cells away, leaving 0.4 or 4.0. Hydrogen
  // measures to carbon, but carbon does not measure to hydrogen and stays at 99.0.
  const Case cases[] = {
      {"one atom", {{"C ", {0.5, 0.5, 0.5}}}, 10, {99.0}},
      {"two atoms", {{"C ", {0, 0, 0}}, {"O ", {0.2, 0, 0}}}, 10, {2.0, 2.0}},
      {"hydrogen beside carbon", {{"C ", {0, 0, 0}}, {"H ", {0.2, 0, 0}}}, 10, {99.0, 2.0}},
      {"hydrogen only besides",
       {{"C ", {0, 0, 0}}, {"H ", {0.2, 0, 0}}, {"H ", {0, 0.1, 0}}},
       10,
       {99.0, 2.0, 1.0}},
      {"deuterium and water oxygen are not hydrogen",
       {{"H ", {0.1, 0, 0}}, {"D ", {0.3, 0, 0}}, {"Ow", {0.8, 0, 0}}},
       10,
       {2.0, 5.0, 5.0}},
      {"an image is nearer", {{"C ", {0.05, 0, 0}}, {"C ", {0.9, 0, 0}}}, 10, {1.5, 1.5}},
      {"an image two cells away", {{"C ", {0, 0, 0}}, {"C ", {2.4, 0, 0}}}, 10, {4.0, 4.0}},
      {"nothing within 99 bohr", {{"C ", {0, 0, 0}}, {"C ", {0.5, 0, 0}}}, 1000, {99.0, 99.0}},
      {"no cell: every atom at the origin",
       {{"C ", {0.1, 0.2, 0.3}}, {"H ", {0.5, 0.5, 0.5}}},
       0,
       {99.0, 0.0}},
      {"a coordinate that is not a number",
       {{"C ", {0, 0, 0}}, {"C ", {kNaN, 0, 0}}, {"C ", {0.2, 0, 0}}},
       10,
       {2.0, 99.0, 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = measured(c.atoms, c.edge);
    for (std::size_t n = 0; n < c.hd.size(); ++n) {
      EXPECT_EQ(record->hd[n], c.hd[n]) << "atom " << n + 1;
    }
  }
}

// An oblique cell with unequal entries, so that swapping component and vector would change the
// result.
TEST(MeasureCellAtoms, CartesianCoordinatesSumTheThreeVectors) {
  auto record = std::make_unique<RunRecord>();
  const double v[3][3] = {{4, -2, 1}, {0, 3, 1}, {0, 0, 5}};  // [component][vector]
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) record->cell_vectors[r][k] = v[r][k];
  record->natoms = 2;
  record->atom_symbol[0].assign("Si");
  record->atom_symbol[1].assign("Si");
  record->frac[0] = {0.5, 0.25, 0.5};
  record->frac[1] = {0, 0, 0};
  measure_cell_atoms(*record);
  // x is 4 * 0.5 - 2 * 0.25 + 1 * 0.5 = 2.0, y is 3 * 0.25 + 1 * 0.5 = 1.25 and z is 5 * 0.5 =
  // 2.5.
  EXPECT_EQ(record->cart[0], (std::array<double, 3>{2.0, 1.25, 2.5}));
  EXPECT_EQ(record->cart[1], (std::array<double, 3>{0.0, 0.0, 0.0}));
  EXPECT_FALSE(std::signbit(record->cart[1][0]));  // the sum starts from a positive zero
}

// ---------------------------------------------------------------------------------------------
// Structure writer

TEST(StructureWriter, WritesTheClosingSection) {
  // The record is filled by hand and never measured here, so the Cartesian coordinates and
  // distances in the expected text come out of write_structure itself.
  auto record = std::make_unique<RunRecord>();
  record->cell_vectors[0][0] = 1.0;
  record->cell_vectors[1][1] = 10.0;
  record->cell_vectors[2][2] = 100.0;
  // Row 0, column 1 is the x component of the second vector. It is printed at the start of the
  // second line, because the section writes one vector per line.
  record->cell_vectors[0][1] = -0.5;
  record->natoms = 2;
  record->atom_symbol[0].assign("H ");
  record->atom_symbol[1].assign("Fe");
  record->frac[0] = {-1e-17, 0.25, 0.5};
  record->frac[1] = {0.5, 0.0, 0.0};
  // These two flags bring the $allface line and the $title warning into the text.
  record->half_coordinate = true;
  record->partial_occupancy = true;
  record->nops = 3;
  record->quoted_count = 2;
  record->op_num = true;
  record->op_text.assign("3 -y,x-y,z+1/2");
  // The $end line prints these coefficients row by row, then the translations in twelfths below
  // with their signs.
  const std::int32_t k[3][3] = {{0, -1, 0}, {1, -1, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) record->coefficients[r][c] = k[r][c];
  record->trans_twelfths[0] = 4;
  record->trans_twelfths[1] = -8;
  record->trans_twelfths[2] = 6;
  auto written =
      testing_phase::run_phase(*record, "", [](Conversion& run) { write_structure(run); });
  EXPECT_FALSE(written.ended);
  const std::string& text = written.output;
  // The nearest image of Fe seen from H is one cell along x back: (-0.375, -2.5, -50), 50.064
  // bohr away. Fe finds no other atom that is not hydrogen.
  EXPECT_EQ(text,
            "    2 atoms in cell\n"
            "\n"
            "$allface\n"
            "$title Warning fractional site occupation\n"
            "$cell vectors\n"
            "              1.00000000000000    0.00000000000000    0.00000000000000\n"
            "             -0.50000000000000   10.00000000000000    0.00000000000000\n"
            "              0.00000000000000    0.00000000000000  100.00000000000000\n"
            "$coordinates\n"
            "H            -0.12500000000000    2.50000000000000   50.00000000000000  0   1 "
            "50.064  0.000\n"
            "Fe            0.50000000000000    0.00000000000000    0.00000000000000  0   2 "
            "99.000  0.000\n"
            "$end      3   2  T  3 -y,x-y,z+1/2                    0 -1  0    1 -1  0    0  0  1"
            "    4 -8  6\n");
}

// -1e-17 rounds to zero at fourteen decimals but still prints as -0.00000000000000; normalising
// the zero would change the line.
TEST(StructureWriter, TinyNegativeCoordinateKeepsItsSign) {
  auto record = std::make_unique<RunRecord>();
  record->cell_vectors[0][0] = 1.0;
  record->natoms = 1;
  record->atom_symbol[0].assign("Cu");
  record->frac[0] = {-1e-17, 0, 0};
  auto written =
      testing_phase::run_phase(*record, "", [](Conversion& run) { write_structure(run); });
  EXPECT_FALSE(written.ended);
  const std::string& text = written.output;
  EXPECT_NE(text.find("\nCu           -0.00000000000000    0.00000000000000    0.00000000000000"
                      "  0   1 99.000  0.000\n"),
            std::string::npos)
      << text;
}

// ---------------------------------------------------------------------------------------------
// Whole runs at the capacity of the cell-atom table

// A cubic cell of 100 angstrom with `rows` sites on a grid and the given operation lines.
std::string grid_file(int rows, const std::vector<std::string>& operations) {
  std::string text =
      "data_grid\n_cell_length_a 100\n_cell_length_b 100\n_cell_length_c 100\n"
      "_symmetry_equiv_pos_as_xyz\n";
  for (const std::string& o : operations) text += o + "\n";
  text += "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  // Same grid as grid_sites, written with two decimals, which is enough for multiples of 0.04 and
  // 0.05. The labels run from C1, and the atom lines show only the element.
  for (int n = 0; n < rows; ++n) {
    char row[64];
    std::snprintf(row, sizeof row, "C%d %.2f %.2f %.2f\n", n + 1, (n % 25) * 0.04,
                  (n / 25 % 20) * 0.05, (n / 500) * 0.04);
    text += row;
  }
  return text;
}

TEST(CellCapacity, ExactlyTenThousandAtomsComplete) {
  StringSink out;
  RunOutcome outcome = convert_bytes(grid_file(10000, {"'x, y, z'"}), false, out);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.standard_error, "");
  // Atom 10000 is at (0.96, 0.95, 0.76) of a cube of 100 angstrom (188.97... bohr); its
  // nearest neighbours are 0.04 of an edge away along x and z. Rows with y = 0.50 give $allface.
  const std::string coordinates =
      "C           181.41378026633808  179.52405338856371  143.61924271085098";
  EXPECT_NE(out.text.find("\n10000 atoms in cell\n\n$allface\n$cell vectors\n"), std::string::npos);
  // The atom number has four columns, so 10000 is printed as asterisks. The distance is 0.04 of
  // the edge: 0.04 * 188.97 = 7.559 bohr.
  EXPECT_EQ(last_lines(out.text, 2),
            (std::vector<std::string>{coordinates + "  0****  7.559  0.000",
                                      "$end      1   1  F  'x, y, z'                         1  0"
                                      "  0    0  1  0    0  0  1    0  0  0"}));
}

// Each site gives two images half a cell apart, so 5000 sites fill the table exactly. For the last
// of them x + 1/2 is 1.46, stored as 0.46.
TEST(CellCapacity, CandidateTenThousandAndOneStops) {
  StringSink out;
  RunOutcome outcome = convert_bytes(grid_file(5001, {"'x, y, z'", "'x+1/2, y, z'"}), false, out);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.standard_error, "STOP too many atoms\n");
  // Site 5000 (0.96, 0.95, 0.36) gives atoms 9999 and 10000; site 5001 finds no room.
  EXPECT_EQ(last_lines(out.text, 2),
            (std::vector<std::string>{"C       0.96000   0.95000   0.36000  9999  5000  ck_c",
                                      "C       0.46000   0.95000   0.36000 10000  5000  ck_c"}));
}

}  // namespace
}  // namespace lf

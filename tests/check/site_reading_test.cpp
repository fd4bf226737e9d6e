// The full reading's sites are those of gemmi's small-structure reading of the same block (label,
// element, coordinates, occupancy, in row order), and a block that reading refuses is refused
// with its words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gemmi/cif.hpp>
#include <gemmi/smcif.hpp>
#include <optional>
#include <string>
#include <vector>

#include "check/full_reading.hpp"

namespace {

// What gemmi's small-structure reading makes of the first block with sites of `text`; its
// refusal, or an empty text.
struct GemmiSites {
  std::vector<gemmi::SmallStructure::Site> sites;
  std::string refusal;
};

GemmiSites gemmi_sites(const std::string& text) {
  GemmiSites result;
  gemmi::cif::Document document = gemmi::cif::read_memory(text.data(), text.size(), "s.cif");
  for (gemmi::cif::Block& block : document.blocks) {
    if (block.find_values("_atom_site_fract_x").item() == nullptr) continue;
    try {
      result.sites = gemmi::make_small_structure_from_block(block).sites;
    } catch (const std::exception& error) {
      result.refusal = std::string("the full reader cannot read the block: ") + error.what();
    }
    break;
  }
  return result;
}

bool same_number(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares the full reading of `text` with gemmi's small-structure reading of it.
// Returns whether gemmi refuses the block.
bool expect_sites_as_gemmis(const std::string& text) {
  const GemmiSites theirs = gemmi_sites(text);
  lf::check::FullReading ours;
  lf::check::read_in_full(text, std::nullopt, "s.cif", ours);
  EXPECT_FALSE(ours.no_sites) << text;
  EXPECT_EQ(ours.unreadable, theirs.refusal) << text;
  if (!theirs.refusal.empty()) return true;
  EXPECT_EQ(ours.sites.size(), theirs.sites.size()) << text;
  if (ours.sites.size() != theirs.sites.size()) return false;
  for (std::size_t i = 0; i < ours.sites.size(); ++i) {
    const lf::check::FullSite& site = ours.sites[i];
    const gemmi::SmallStructure::Site& other = theirs.sites[i];
    EXPECT_EQ(site.label, other.label) << text;
    EXPECT_EQ(site.element, other.element.name()) << text;
    EXPECT_TRUE(same_number(site.xyz[0], other.fract.x)) << text;
    EXPECT_TRUE(same_number(site.xyz[1], other.fract.y)) << text;
    EXPECT_TRUE(same_number(site.xyz[2], other.fract.z)) << text;
    EXPECT_TRUE(same_number(site.occupancy, other.occ)) << text;
  }
  return false;
}

TEST(SiteReading, CasesReadAsGemmiReadsThem) {
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
      "Fe1 Fe2+ 0.25 0.5(1) -0.0 0.5\nO1 O2- ? . 1/3 ?\nCl Cl1- 0.1 0.2 0.3 .\n";
  const std::string cell =
      "_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
  const std::string cell_loop =
      "loop_\n_cell_length_a\n_cell_length_b\n_cell_length_c\n_cell_angle_alpha\n"
      "_cell_angle_beta\n_cell_angle_gamma\n";
  const std::string cases[] = {
      "data_a\n" + cell + sites,
      "data_a\n" + sites,  // no cell
      // No type symbols, so the element comes from the label; no occupancies; no z column.
      "data_a\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "Ca1 0.1 0.2\nTi 0.3 0.4\nx9 0 0\n'' 0 0\n",
      // The cell in a loop of two rows, and of none.
      "data_a\n" + cell_loop + "5 5 5 90 90 90\n6 6 6 90 90 90\n" + sites,
      "data_a\n" + cell_loop + sites,
      // An angle of 0 degrees; a cell whose lengths are not known.
      "data_a\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 0\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
          sites,
      "data_a\n_cell_length_a ?\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 0\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n" +
          sites,
      // A wavelength as a pair, and in a loop without values.
      "data_a\n_diffrn_radiation_wavelength 0.71\n" + sites,
      "data_a\nloop_\n_diffrn_radiation_wavelength\n" + sites,
      // A second block with sites is not the one read.
      "data_a\n_x 1\ndata_b\n" + sites + "data_c\n" + cell_loop + sites,
  };
  int refused = 0;
  for (const std::string& text : cases) refused += expect_sites_as_gemmis(text) ? 1 : 0;
  // The cell loops of two rows and of none, the angle of 0 degrees, the empty wavelength loop.
  EXPECT_EQ(refused, 4);
}

// A block whose cell, site columns and values are drawn from small pools.
std::string generated_block(std::uint64_t& state) {
  auto below = [&state](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % n);
  };
  static const char* const kLabels[] = {"Fe1", "O2", "H", "Cl3", "x", "Si1_a", "'C 1'", "N+"};
  static const char* const kSymbols[] = {"Fe2+", "O2-", "H", "Cl", "Xx", "Si4+", "?", "c", "ND4"};
  static const char* const kNumbers[] = {"0.25", "0.5(12)", "-0.0", "?", ".", "1e-3", "7", "1/2"};
  static const char* const kColumns[] = {"type_symbol", "fract_y",   "fract_z",
                                         "occupancy",   "calc_flag", "U_iso_or_equiv"};
  std::string text = "data_g\n";
  if (below(3) != 0) {
    for (const char* tag : {"length_a", "length_b", "length_c"})
      text += std::string("_cell_") + tag + " " + (below(8) == 0 ? "?" : "4.5") + "\n";
    for (const char* tag : {"angle_alpha", "angle_beta", "angle_gamma"})
      text += std::string("_cell_") + tag + " " + (below(8) == 0 ? "0" : "90") + "\n";
  }
  std::vector<std::string> columns = {"label", "fract_x"};
  for (const char* column : kColumns)
    if (below(3) != 0) columns.insert(columns.begin() + below(columns.size() + 1), column);
  text += "loop_\n";
  for (const std::string& column : columns) text += "_atom_site_" + column + "\n";
  const int rows = 1 + below(4);
  for (int r = 0; r < rows; ++r) {
    for (const std::string& column : columns) {
      if (column == "label")
        text += kLabels[below(8)];
      else if (column == "type_symbol")
        text += kSymbols[below(9)];
      else if (column == "calc_flag")
        text += below(2) == 0 ? "dum" : "d";
      else
        text += kNumbers[below(8)];
      text += " ";
    }
    text += "\n";
  }
  return text;
}

TEST(SiteReading, GeneratedBlocksReadAsGemmiReadsThem) {
  std::uint64_t state = 7;
  int refused = 0;
  for (int i = 0; i < 2000; ++i) refused += expect_sites_as_gemmis(generated_block(state)) ? 1 : 0;
  // Blocks with angles of 0 degrees are met.
  EXPECT_GT(refused, 100);
  EXPECT_LT(refused, 1900);
}

}  // namespace

// Every real file and every fixture input drawn, in every view, with its check: whatever the
// conversion and the full reading built (cells of absurd sizes, coordinates that are no
// numbers), the SVG and the page's record hold only numbers that are numbers, one sphere per
// drawable atom, and marks only where the check differs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "check/check_conversion.hpp"
#include "picture/picture_json.hpp"
#include "picture/run_picture.hpp"
#include "picture/svg_drawing.hpp"
#include "support/cif_files.hpp"

namespace lf::picture {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> every_input() {
  std::vector<fs::path> inputs;
  const fs::path real = LATTICEFILLER_REAL_FILES_DIR;
  for (const std::string& name : testing_files::cif_file_names(real)) inputs.push_back(real / name);
  for (const auto& entry : fs::directory_iterator(LATTICEFILLER_CASES_DIR))
    if (fs::exists(entry.path() / "input.cif")) inputs.push_back(entry.path() / "input.cif");
  return inputs;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool placeable(const PictureAtom& atom) {
  return std::isfinite(atom.frac[0]) && std::isfinite(atom.frac[1]) && std::isfinite(atom.frac[2]);
}

TEST(EveryFile, IsDrawnWithNumbersOnlyAndMarkedOnlyWhereItsCheckDiffers) {
  const std::vector<fs::path> inputs = every_input();
  ASSERT_GT(inputs.size(), 100u) << "the real files and the fixture cases are missing";
  check::CheckWorkspace space;
  check::FileCheck result;
  std::size_t drawn = 0, marked = 0;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    bool read = false;
    const std::string bytes = testing_files::file_bytes(input, read);
    ASSERT_TRUE(read);
    const RunOutcome run = check::check_conversion(bytes, input.string(), space, result);
    CellPicture picture = picture_of_run(input.string(), *space.record, run);
    add_full_reading(picture, nearest_of_run(*space.record, run), space.full, result);
    if (result.verdict == check::Verdict::kAgrees) {
      EXPECT_TRUE(picture.reading.empty());
    }
    if (!has_drawing(picture)) continue;
    ++drawn;
    marked += !picture.reading.empty();
    std::size_t spheres = 0;
    for (const PictureAtom& atom : picture.atoms) spheres += placeable(atom);
    for (View view : {View::kPerspective, View::kAlongA, View::kAlongB, View::kAlongC}) {
      const std::string svg = cell_svg(picture, view);
      EXPECT_EQ(svg.find("nan"), std::string::npos);
      EXPECT_EQ(svg.find("inf"), std::string::npos);
      EXPECT_EQ(svg.find("null"), std::string::npos);
      EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
      // Converted spheres have a gradient fill; the legend's swatches have a stroke too.
      const std::size_t group = svg.find("<g class=\"lf-atoms\">");
      const std::string atoms = svg.substr(group, svg.find("</g>", group) - group);
      EXPECT_LE(occurrences(atoms, "<circle "), spheres);
    }
    std::string json;
    append_picture_json(json, picture);
    EXPECT_EQ(json.find("nan"), std::string::npos);
    EXPECT_EQ(json.find("inf"), std::string::npos);
  }
  // The real files hold conversions that differ where atoms stand
  // (tests/check/real_files.expected).
  EXPECT_GT(drawn, 100u);
  EXPECT_GT(marked, 5u);
}

}  // namespace
}  // namespace lf::picture

// The whole-document reading the check and the normalizer share: names given twice are refused
// with gemmi's own messages, and a file of many blocks is read as gemmi reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gemmi/cif.hpp>
#include <iterator>
#include <string>

#include "cif/cif_document.hpp"

namespace {

// What a reading throws, or an empty text when it reads.
template <typename Read>
std::string refusal_of(Read read) {
  try {
    read();
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

struct NamesCase {
  const char* what;
  std::string text;
  bool refused;
};

std::string many_blocks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "data_b" + std::to_string(i) + "\n_x 1\n";
  return text;
}

TEST(DocumentReading, NamesGivenTwiceAreRefusedInGemmisWords) {
  const NamesCase cases[] = {
      {"two blocks of one name, in other cases", "data_a\n_x 1\ndata_A\n_y 2\n", true},
      {"a tag twice", "data_a\n_x 1\n_y 2\n_X 3\n", true},
      {"a tag in a pair and in a loop", "data_a\n_x 1\nloop_\n_y\n_x\n1 2\n", true},
      {"a tag twice in one loop", "data_a\nloop_\n_x\n_x\n1 2\n", true},
      {"a frame twice", "data_a\nsave_f\n_x 1\nsave_\nsave_F\n_y 1\nsave_\n", true},
      {"the same tag in two blocks", "data_a\n_x 1\ndata_b\n_x 2\n", false},
      {"many blocks", many_blocks(2000), false},
      {"many blocks, the last named as the first", many_blocks(2000) + "data_B0\n", true},
  };
  for (const NamesCase& c : cases) {
    const std::string ours =
        refusal_of([&] { lf::cif_reading::read_document(c.text, "named.cif"); });
    const std::string gemmis =
        refusal_of([&] { gemmi::cif::read_memory(c.text.data(), c.text.size(), "named.cif"); });
    EXPECT_EQ(ours, gemmis) << c.what;
    EXPECT_EQ(!ours.empty(), c.refused) << c.what << ": " << ours;
  }
}

// A document of a few blocks whose tags come from a small pool, in both cases and as pairs and
// loops, so that some give a tag twice (in one item, across items, in other letter cases) and
// some do not; now and then a frame.
std::string generated_document(std::uint64_t& state) {
  auto below = [&state](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % n);
  };
  static const char* const kTags[] = {"_a",   "_A",           "_cell_length_a", "_CELL_length_A",
                                      "_b_1", "_atom_site_x", "_atom_Site_X",   "_z"};
  std::string text;
  const int blocks = 1 + below(3);
  for (int b = 0; b < blocks; ++b) {
    text += "data_b" + std::to_string(b) + "\n";
    const int items = below(6);
    for (int i = 0; i < items; ++i) {
      if (below(12) == 0) {
        text += std::string("save_") + (below(2) == 0 ? "f" : "F") + "\n_q 1\nsave_\n";
      } else if (below(2) == 0) {
        text += std::string(kTags[below(8)]) + " 1\n";
      } else {
        const int tags = 1 + below(3);
        text += "loop_\n";
        for (int t = 0; t < tags; ++t) text += std::string(kTags[below(8)]) + "\n";
        for (int t = 0; t < tags; ++t) text += "1 ";
        text += "\n";
      }
    }
  }
  return text;
}

// On many generated documents, the reading refuses exactly those gemmi refuses, in its words.
TEST(DocumentReading, GeneratedDocumentsRefusedAsGemmiRefusesThem) {
  std::uint64_t state = 35;
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = generated_document(state);
    const std::string ours = refusal_of([&] { lf::cif_reading::read_document(text, "g.cif"); });
    const std::string gemmis =
        refusal_of([&] { gemmi::cif::read_memory(text.data(), text.size(), "g.cif"); });
    ASSERT_EQ(ours, gemmis) << text;
    if (!ours.empty()) ++refused;
  }
  // Both outcomes are met often.
  EXPECT_GT(refused, 300);
  EXPECT_LT(refused, 2700);
}

// Whether two documents hold the same blocks, items, names and values.
bool same_items(const std::vector<gemmi::cif::Item>& a, const std::vector<gemmi::cif::Item>& b);

bool same_block(const gemmi::cif::Block& a, const gemmi::cif::Block& b) {
  return a.name == b.name && same_items(a.items, b.items);
}

bool same_items(const std::vector<gemmi::cif::Item>& a, const std::vector<gemmi::cif::Item>& b) {
  namespace cif = gemmi::cif;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].type != b[i].type || a[i].line_number != b[i].line_number) return false;
    if (a[i].type == cif::ItemType::Pair && a[i].pair != b[i].pair) return false;
    if (a[i].type == cif::ItemType::Loop &&
        (a[i].loop.tags != b[i].loop.tags || a[i].loop.values != b[i].loop.values))
      return false;
    if (a[i].type == cif::ItemType::Frame && !same_block(a[i].frame, b[i].frame)) return false;
  }
  return true;
}

bool same_document(const gemmi::cif::Document& a, const gemmi::cif::Document& b) {
  if (a.source != b.source || a.blocks.size() != b.blocks.size()) return false;
  for (std::size_t i = 0; i < a.blocks.size(); ++i)
    if (!same_block(a.blocks[i], b.blocks[i])) return false;
  return true;
}

// What the reading reads is what gemmi reads: the same document, value for value, for texts
// of pairs, loops of quoted and unquoted values and text fields, frames and many blocks.
TEST(DocumentReading, DocumentsAreGemmis) {
  const std::string texts[] = {
      "data_a\n_x 1\nloop_\n_y\n_z\n1 'two words'\n\"3\" ?\n.\n;text\nfield\n;\n",
      "data_a\nloop_\n_v\n# a comment\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n",
      "data_a\nsave_f\nloop_\n_q\nx y\nsave_\ndata_b\n_w 'a b'\n",
      many_blocks(300),
  };
  for (const std::string& text : texts) {
    const gemmi::cif::Document ours = lf::cif_reading::read_document(text, "d.cif");
    const gemmi::cif::Document gemmis = gemmi::cif::read_memory(text.data(), text.size(), "d.cif");
    EXPECT_TRUE(same_document(ours, gemmis)) << text;
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LATTICEFILLER_REAL_FILES_DIR)) {
    if (entry.path().extension() != ".cif") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::string gemmis_refusal =
        refusal_of([&] { gemmi::cif::read_memory(text.data(), text.size(), "r.cif"); });
    if (!gemmis_refusal.empty() || text.find('\0') != std::string::npos) continue;
    EXPECT_TRUE(same_document(lf::cif_reading::read_document(text, "r.cif"),
                              gemmi::cif::read_memory(text.data(), text.size(), "r.cif")))
        << entry.path();
    ++files;
  }
  // The real files are there, and nearly all of them read.
  EXPECT_GT(files, 100);
  std::uint64_t state = 11;
  for (int i = 0; i < 500; ++i) {
    const std::string text = generated_document(state);
    const std::string gemmis_refusal =
        refusal_of([&] { gemmi::cif::read_memory(text.data(), text.size(), "g.cif"); });
    if (!gemmis_refusal.empty()) continue;
    EXPECT_TRUE(same_document(lf::cif_reading::read_document(text, "g.cif"),
                              gemmi::cif::read_memory(text.data(), text.size(), "g.cif")))
        << text;
  }
}

TEST(DocumentReading, ManyBlocksAreAllRead) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "data_b" + std::to_string(i) + "\n";
  const gemmi::cif::Document document = lf::cif_reading::read_document(text, "many.cif");
  ASSERT_EQ(document.blocks.size(), 5000u);
  EXPECT_EQ(document.blocks.back().name, "b4999");
}

}  // namespace

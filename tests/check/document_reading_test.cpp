// The whole-document reading the check and the normalizer share: names given twice are refused
// with gemmi's own messages, and a file of many blocks is read as gemmi reads it.
#include <gtest/gtest.h>

#include <gemmi/cif.hpp>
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

TEST(DocumentReading, ManyBlocksAreAllRead) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "data_b" + std::to_string(i) + "\n";
  const gemmi::cif::Document document = lf::cif_reading::read_document(text, "many.cif");
  ASSERT_EQ(document.blocks.size(), 5000u);
  EXPECT_EQ(document.blocks.back().name, "b4999");
}

}  // namespace

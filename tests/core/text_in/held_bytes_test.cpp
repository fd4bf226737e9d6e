/*
 * Checks a growable byte buffer: reserve makes room, the caller copies bytes into it, and hold
 * then says how many count as held.
 */
#include "core/text_in/held_bytes.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace lf {
namespace {

TEST(HeldBytes, HoldsWhatWasReadIntoItsRoomAndKeepsItAsTheRoomGrows) {
  HeldBytes held;
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(held.view(), "");
  held.reserve(4);
  ASSERT_GE(held.capacity(), 4u);
  std::memcpy(held.room(), "abc", 3);
  held.hold(3);
  EXPECT_EQ(held, "abc");
  held.reserve(1000);  // a larger room: the held bytes move with it
  ASSERT_GE(held.capacity(), 1000u);
  EXPECT_EQ(held, "abc");
  // The room begins at the first held byte, so new bytes go in at offset 3, and hold takes the
  // total of 6, not the 3 added.
  std::memcpy(held.room() + 3, "def", 3);
  held.hold(6);
  const std::string_view text = held;
  EXPECT_EQ(text, "abcdef");
  held.reserve(10);  // never smaller
  EXPECT_GE(held.capacity(), 1000u);
  EXPECT_EQ(held, "abcdef");
}

TEST(HeldBytes, AssignAndClearReplaceWhatWasHeld) {
  HeldBytes held;
  // The explicit length keeps the NUL and the bytes after it.
  const std::string with_nul("x\0y\r\n", 5);
  held.assign(with_nul);
  EXPECT_EQ(held, with_nul);
  EXPECT_EQ(held.size(), 5u);
  held.assign(std::string(5000, 'z'));
  EXPECT_EQ(held, std::string(5000, 'z'));
  held.assign("");
  EXPECT_TRUE(held.empty());
  held.assign("kept");
  held.clear();
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(held.view(), "");
}

}  // namespace
}  // namespace lf

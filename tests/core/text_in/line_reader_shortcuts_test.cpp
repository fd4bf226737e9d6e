// The line reader takes a short record sixteen bytes at a time when the block holds enough
// bytes past it, and splits bytes a source holds in memory where they lie. On generated inputs of
// every kind of record (empty, short, exactly 80 bytes, longer than a line, longer than the block;
// tabs, NUL bytes, bytes above 127; line feeds, carriage returns and both) and sources that hand
// out any number of bytes at a time, it must give the records the reading without it gives, and
// leave the buffer as it does at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_in/line_reader.hpp"

namespace lf {
namespace {

// Hands out at most `step` bytes a call (0: as many as asked), so that the end of the block
// falls anywhere in a record.
class SteppedSource final : public ByteSource {
 public:
  SteppedSource(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
  std::size_t read(char* data, std::size_t size) override {
    std::size_t n = std::min(size, bytes_.size());
    if (step_ > 0) n = std::min(n, step_);
    std::copy_n(bytes_.data(), n, data);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t step_;
};

// Lends its first `lent` bytes where they lie, then hands out the rest `step` bytes a call (0:
// as many as asked), and fails with EIO after `fails_after` of them when that is set.
class LendingSource final : public ByteSource {
 public:
  LendingSource(std::string_view bytes, std::size_t lent, std::size_t step,
                std::size_t fails_after = kNever)
      : lent_(bytes.substr(0, lent)),
        rest_(bytes.substr(lent, fails_after)),
        fails_(fails_after != kNever),
        step_(step) {}
  std::string_view lend() override { return std::exchange(lent_, {}); }
  std::size_t read(char* data, std::size_t size) override {
    std::size_t n = std::min(size, rest_.size());
    if (step_ > 0) n = std::min(n, step_);
    if (n == 0 && fails_) throw InputReadFailure{EIO};
    std::copy_n(rest_.data(), n, data);
    rest_.remove_prefix(n);
    return n;
  }
  static constexpr std::size_t kNever = std::string_view::npos;

 private:
  std::string_view lent_;
  std::string_view rest_;
  bool fails_;
  std::size_t step_;
};

class InputMaker {
 public:
  explicit InputMaker(std::uint64_t seed) : random_(seed) {}
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  std::string record() {
    static constexpr std::size_t kLengths[] = {0, 1, 15, 16, 17, 79, 80, 81, 94, 95, 96, 97};
    std::size_t length;
    switch (pick(5)) {
      case 0:
        length = kLengths[pick(std::size(kLengths))];
        break;
      case 1:
        length = 80 + pick(200);
        break;
      default:
        length = pick(80);
    }
    if (pick(500) == 0) length = 70000 + pick(2000);  // longer than the block
    std::string r;
    for (std::size_t i = 0; i < length; ++i) r += byte();
    return r;
  }

  std::string terminator() {
    switch (pick(6)) {
      case 0:
        return "\r";
      case 1:
        return "\r\n";
      default:
        return "\n";
    }
  }

  std::string input() {
    std::string bytes;
    const std::size_t records = pick(4) == 0 ? pick(5) : 200 + pick(3000);
    for (std::size_t i = 0; i < records; ++i) bytes += record() + terminator();
    if (pick(2) == 0) bytes += record();  // a last record without a terminator
    return bytes;
  }

 private:
  char byte() {
    static constexpr char kOdd[] = {'\t', '\0', '\x7f', '\x80', '\xff', '\f', '\v', ' ', '('};
    if (pick(8) == 0) return kOdd[pick(std::size(kOdd))];
    return static_cast<char>(' ' + pick(95));
  }
  std::mt19937_64 random_;
};

struct Records {
  std::vector<std::string> lines;
  std::string left;  // the buffer once the end was found
};

Records read_all(ByteSource& source, bool plainly) {
  ReadAheadBlock block;
  LineReader reader(source, block);
  LineBuffer line(std::string_view("marker"));
  Records out;
  while (plainly ? reader.read_plainly(line) : reader.read(line))
    out.lines.emplace_back(line.view());
  out.left = std::string(line.view());
  return out;
}

Records read_all(std::string_view bytes, std::size_t step, bool plainly) {
  SteppedSource source(bytes, step);
  return read_all(source, plainly);
}

// The records read until the source fails, and whether it did.
std::pair<Records, bool> read_until_failure(ByteSource& source) {
  ReadAheadBlock block;
  LineReader reader(source, block);
  LineBuffer line(std::string_view("marker"));
  Records out;
  bool failed = false;
  try {
    while (reader.read(line)) out.lines.emplace_back(line.view());
  } catch (const InputReadFailure& failure) {
    failed = failure.error == EIO;
  }
  out.left = std::string(line.view());
  return {out, failed};
}

void expect_same(const Records& got, const Records& expected, const std::string& where) {
  ASSERT_EQ(got.lines.size(), expected.lines.size()) << where;
  for (std::size_t i = 0; i < expected.lines.size(); ++i)
    ASSERT_EQ(got.lines[i], expected.lines[i]) << where << ", record " << i;
  ASSERT_EQ(got.left, expected.left) << where;
}

TEST(LineReaderShortcuts, ReadAsWithoutThem) {
  InputMaker maker(35);
  for (int round = 0; round < 120; ++round) {
    const std::string bytes = maker.input();
    const std::size_t step = maker.pick(3) == 0 ? 0 : 1 + maker.pick(300);
    const Records quick = read_all(bytes, step, false);
    const Records plain = read_all(bytes, step, true);
    ASSERT_EQ(quick.lines.size(), plain.lines.size()) << "round " << round;
    for (std::size_t i = 0; i < plain.lines.size(); ++i)
      ASSERT_EQ(quick.lines[i], plain.lines[i]) << "round " << round << ", record " << i;
    ASSERT_EQ(quick.left, plain.left) << "round " << round;
  }
}

// Records of every length around the 80 columns and the 96 bytes looked at, each ended by
// every terminator, with the next record right behind it.
TEST(LineReaderShortcuts, EveryLengthAroundTheLookedAtBytes) {
  for (std::size_t length = 0; length <= 130; ++length)
    for (const char* terminator : {"\n", "\r", "\r\n"}) {
      std::string bytes;
      for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>('a' + i % 26);
      bytes += terminator;
      bytes += "next record\n" + std::string(200, 'z');
      std::string first = bytes.substr(0, std::min<std::size_t>(length, 80));
      first.resize(80, ' ');
      const Records quick = read_all(bytes, 0, false);
      ASSERT_EQ(quick.lines.size(), 3u) << length;
      EXPECT_EQ(quick.lines[0], first) << length;
      EXPECT_EQ(quick.lines[1].substr(0, 12), "next record ") << length;
      EXPECT_EQ(quick.lines[2], std::string(80, 'z')) << length;
      EXPECT_EQ(quick.lines, read_all(bytes, 0, true).lines) << length;
    }
}

// Bytes lent where they lie, then the rest read, give the records of the same bytes all read
// into the block: on generated inputs lent whole, cut anywhere, or with no bytes lent at all.
TEST(LineReaderShortcuts, LentBytesReadAsCopiedOnes) {
  InputMaker maker(3535);
  for (int round = 0; round < 120; ++round) {
    const std::string bytes = maker.input();
    const std::size_t step = maker.pick(3) == 0 ? 0 : 1 + maker.pick(300);
    const Records copied = read_all(bytes, step, true);
    for (const std::size_t lent : {bytes.size(), maker.pick(bytes.size() + 1), std::size_t{0}}) {
      const std::string where = "round " + std::to_string(round) + ", lent " + std::to_string(lent);
      LendingSource quick_source(bytes, lent, step), plain_source(bytes, lent, step);
      expect_same(read_all(quick_source, false), copied, where);
      expect_same(read_all(plain_source, true), copied, where);
    }
  }
}

// A small input of every terminator, NUL bytes, a line longer than 80 columns and no final
// newline, lent up to every length and the rest read; and the same with the read after the lent
// bytes failing, which throws after the records before it, never ending the input early.
TEST(LineReaderShortcuts, InputsLentUpToEveryLengthAndFailingThere) {
  std::string bytes = "data_x\r\n_cell_length_a 5.43(2)\r\r\n";
  bytes += std::string("a\0b\0\n", 6) + std::string(130, 'q') + "\n";
  for (int i = 0; i < 3; ++i) bytes += std::string(70, static_cast<char>('k' + i)) + "\r\n";
  bytes += "last, no newline";
  const Records copied = read_all(bytes, 0, true);
  for (std::size_t lent = 0; lent <= bytes.size(); ++lent) {
    LendingSource whole(bytes, lent, 7);
    expect_same(read_all(whole, false), copied, "lent " + std::to_string(lent));
    // Failing right after the lent bytes: the records those bytes end with a line feed, or
    // with a carriage return before another byte, as reading only them gives; the record the
    // failure cuts (no terminator, or a carriage return that may have a line feed after it) is
    // not given.
    const std::string_view head = std::string_view(bytes).substr(0, lent);
    LendingSource failing(bytes, lent, 7, 0), ended(head, lent, 7);
    const auto [before, failed] = read_until_failure(failing);
    std::vector<std::string> expected = read_all(ended, true).lines;
    if (!head.empty() && head.back() != '\n') expected.pop_back();
    EXPECT_TRUE(failed) << lent;
    EXPECT_EQ(before.lines, expected) << lent;
  }
}

}  // namespace
}  // namespace lf

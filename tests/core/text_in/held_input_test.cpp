// The one read of a whole input: what it holds, and the conversion's reading of what it holds,
// which must be the bytes of the input in order, whatever the input's size or fate.
#include "core/text_in/held_input.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace lf {
namespace {

// A pipe holding `bytes`, its writing end closed: its reading end reads them, then its end.
int pipe_holding(const std::string& bytes) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  const bool written =
      ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(ends[1]);
  if (written) return ends[0];
  ::close(ends[0]);
  return -1;
}

// Everything a source gives, read in pieces of `step` bytes.
std::string read_all(ByteSource& source, std::size_t step) {
  std::string all;
  std::string piece(step, '\0');
  while (const std::size_t got = source.read(piece.data(), step)) all.append(piece.data(), got);
  return all;
}

std::string numbered_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(HeldInput, HoldsAWholeInputAndGivesItBackInOrder) {
  struct Case {
    std::size_t size;
    std::size_t limit;
    bool cut;
  } cases[] = {
      {0, 100, false},          // an empty input
      {100, 100, false},        // exactly the limit: whole
      {101, 100, true},         // one byte more: held up to the limit and one byte, the rest unread
      {5000, 100, true},        // far more
      {60000, 1 << 20, false},  // many reads' worth
  };
  for (const Case& c : cases) {
    const std::string bytes = numbered_bytes(c.size);
    const int fd = pipe_holding(bytes);
    ASSERT_GE(fd, 0);
    HeldInput held;
    hold_input(fd, c.limit, 0, held);
    EXPECT_EQ(held.cut, c.cut) << c.size;
    EXPECT_EQ(held.read_error, 0) << c.size;
    EXPECT_EQ(held.bytes, bytes.substr(0, std::min(c.size, c.limit + 1))) << c.size;
    HeldSource source(held, fd);
    EXPECT_EQ(read_all(source, 7), bytes) << c.size;
    ::close(fd);
  }
}

TEST(HeldInput, AFileLongerThanTheLimitIsReadOnToItsEndByTheConversion) {
  char name[] = "/tmp/lf-held-XXXXXX";
  const int out = ::mkstemp(name);
  ASSERT_GE(out, 0);
  const std::string bytes = numbered_bytes(200000);
  ASSERT_EQ(::write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(out);
  const int fd = ::open(name, O_RDONLY);
  ::unlink(name);
  ASSERT_GE(fd, 0);
  HeldInput held;
  hold_input(fd, 1000, bytes.size(), held);
  EXPECT_TRUE(held.cut);
  EXPECT_FALSE(held.whole());
  EXPECT_EQ(held.bytes.size(), 1001u);
  HeldSource source(held, fd);
  EXPECT_EQ(read_all(source, 4096), bytes);
  // Without a size to go by, the room grows until the whole file is held.
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  hold_input(fd, kNoInputLimit, 0, held);
  EXPECT_TRUE(held.whole());
  EXPECT_EQ(held.bytes, bytes);
  ::close(fd);
}

// An input that gives exactly the size it was said to have, asked for a byte more, is at its end:
// no read is made after it. The input is a pipe whose writer stays open and which does not wait,
// so that any further read fails (EAGAIN) instead of finding an end. Given a size that is not the
// input's (the file grew or shrank since it was measured), every byte is still read.
TEST(HeldInput, AnInputOfItsKnownSizeIsReadInOneRead) {
  struct Case {
    std::size_t size;
    std::size_t hint;
    int read_error;  // of the read after the bytes, if one is made
  } cases[] = {
      {1, 1, 0},             // the smallest
      {4960, 4960, 0},       // a typical file
      {70000, 70000, 0},     // more than one step of the room without a size
      {5000, 4000, EAGAIN},  // grown: read on, to the read that finds nothing
      {4000, 5000, EAGAIN},  // shrunk: the same
  };
  for (const Case& c : cases) {
    const std::string bytes = numbered_bytes(c.size);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, 1 << 17), static_cast<int>(c.size)) << c.size;
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    HeldInput held;
    hold_input(ends[0], kNoInputLimit, c.hint, held);
    EXPECT_EQ(held.bytes, bytes) << c.size << " of " << c.hint;
    EXPECT_EQ(held.read_error, c.read_error) << c.size << " of " << c.hint;
    EXPECT_FALSE(held.cut) << c.size;
    ::close(ends[0]);
    ::close(ends[1]);
  }
}

// A read that fails is never taken for the end: the conversion meets the failure where it
// happened, after the bytes read before it.
TEST(HeldInput, AFailedReadIsGivenBackWhereItHappened) {
  const int folder = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  HeldInput held;
  held.bytes.assign("left from an earlier input");
  hold_input(folder, 100, 0, held);
  EXPECT_EQ(held.read_error, EISDIR);
  EXPECT_TRUE(held.bytes.empty());
  EXPECT_FALSE(held.whole());
  HeldSource source(held, folder);
  char byte;
  try {
    source.read(&byte, 1);
    ADD_FAILURE() << "the failed read was taken for the end";
  } catch (const InputReadFailure& failure) {
    EXPECT_EQ(failure.error, EISDIR);
  }
  ::close(folder);
}

// The records the line reader splits from a held input (the held bytes lent to it where they
// lie, the rest of a cut input read from the descriptor), against the same bytes as lines.
std::vector<std::string> records_of(ByteSource& source) {
  ReadAheadBlock block;
  LineReader reader(source, block);
  LineBuffer line;
  std::vector<std::string> records;
  while (reader.read(line)) records.emplace_back(line.view());
  return records;
}

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, std::min<std::size_t>(end - start, 80));
    line.resize(80, ' ');
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Held whole, or cut after 1, 100 or 1001 bytes, the input gives the same records. It is rows
// up to 100 columns long, the last one without a newline, small enough for a pipe to take it
// whole before it is read.
TEST(HeldInput, TheLineReaderSplitsTheHeldBytesAndReadsOnAfterACut) {
  std::string input;
  while (input.size() < 50000)
    input += "row " + std::to_string(input.size()) + std::string(input.size() % 97, 'x') + "\n";
  input += "last row, no newline";
  for (const std::size_t limit :
       {std::size_t{0}, std::size_t{99}, std::size_t{1000}, input.size()}) {
    const int fd = pipe_holding(input);
    ASSERT_GE(fd, 0) << limit;
    HeldInput held;
    hold_input(fd, limit, 0, held);
    EXPECT_EQ(held.cut, limit < input.size()) << limit;
    HeldSource source(held, fd);
    EXPECT_EQ(records_of(source), lines_of(input)) << limit;
    ::close(fd);
  }
}

TEST(HeldInput, AReadThatFailedAfterTheHeldBytesFailsTheLineReaderThere) {
  HeldInput held;
  held.bytes.assign("first\nsecond, cut by the failure");
  held.read_error = EIO;
  HeldSource source(held, -1);
  ReadAheadBlock block;
  LineReader reader(source, block);
  LineBuffer line;
  ASSERT_TRUE(reader.read(line));
  EXPECT_EQ(line.view().substr(0, 6), "first ");
  try {
    reader.read(line);
    ADD_FAILURE() << "the failed read was taken for the end";
  } catch (const InputReadFailure& failure) {
    EXPECT_EQ(failure.error, EIO);
  }
  held.read_error = 0;
  held.failure = "the compressed data is damaged";
  HeldSource damaged(held, -1);
  LineReader again(damaged, block);
  ASSERT_TRUE(again.read(line));
  try {
    again.read(line);
    ADD_FAILURE() << "the damaged text was taken for the end";
  } catch (const InputReadFailure& failure) {
    EXPECT_EQ(failure.reason, "the compressed data is damaged");
  }
}

}  // namespace
}  // namespace lf

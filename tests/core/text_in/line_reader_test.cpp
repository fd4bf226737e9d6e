#include "core/text_in/line_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace lf {
namespace {

std::string padded(std::string_view s) {
  std::string line(s);
  line.resize(80, ' ');
  return line;
}

// Reads every record; the buffer starts as a marker so an unchanged buffer shows.
std::vector<std::string> records(ByteSource& source) {
  ReadAheadBlock block;
  LineReader reader(source, block);
  LineBuffer line(std::string_view("marker"));
  std::vector<std::string> out;
  while (reader.read(line)) out.emplace_back(line.view());
  return out;
}

std::vector<std::string> records(std::string_view bytes) {
  MemorySource source(bytes);
  return records(source);
}

// Hands out the bytes a few at a time, as a pipe may, so block edges fall everywhere.
class TrickleSource final : public ByteSource {
 public:
  TrickleSource(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
  std::size_t read(char* data, std::size_t size) override {
    std::size_t n = std::min({size, step_, bytes_.size()});
    std::copy_n(bytes_.data(), n, data);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t step_;
};

TEST(LineReader, EachTerminatorEndsOneRecord) {
  const std::vector<std::string> expected = {padded("a"), padded("b"), padded("c"), padded("d")};
  EXPECT_EQ(records("a\nb\rc\r\nd\n"), expected);
  // A final record without a terminator is still a record.
  EXPECT_EQ(records("a\nb\rc\r\nd"), expected);
  // CR LF counts once; LF CR is two terminators; CR CR LF is two.
  EXPECT_EQ(records("a\r\n"), std::vector<std::string>{padded("a")});
  EXPECT_EQ(records("\n\r"), (std::vector<std::string>{padded(""), padded("")}));
  EXPECT_EQ(records("\r\r\n"), (std::vector<std::string>{padded(""), padded("")}));
  EXPECT_EQ(records(""), std::vector<std::string>{});
}

TEST(LineReader, CrLfFileReadsLikeLfFile) {
  const std::string lf_text = "data_x\n_cell_length_a 5.43(2)\n\nloop_\n";
  std::string crlf_text;
  for (char c : lf_text) crlf_text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(records(crlf_text), records(lf_text));
  EXPECT_EQ(records(crlf_text).size(), 4u);
}

TEST(LineReader, EmptyLineIsEightyBlanks) {
  EXPECT_EQ(records("x\n\ny"),
            (std::vector<std::string>{padded("x"), std::string(80, ' '), padded("y")}));
}

TEST(LineReader, OtherBytesAreOrdinary) {
  const std::string bytes("a\tb\0c\xff \f\v", 9);
  EXPECT_EQ(records(bytes), std::vector<std::string>{padded(bytes)});
}

TEST(LineReader, LongRecordKeepsEightyColumnsAndSkipsTheRest) {
  std::string long_line;
  for (int i = 0; i < 100; ++i) long_line += static_cast<char>('0' + i % 10);
  std::string exactly_80 = long_line.substr(0, 80);
  EXPECT_EQ(records(long_line + "\nnext\n" + exactly_80 + "\r\nlast"),
            (std::vector<std::string>{exactly_80, padded("next"), exactly_80, padded("last")}));
}

TEST(LineReader, EndOfFileLeavesTheBufferUnchanged) {
  MemorySource source("first\nsecond\n");
  ReadAheadBlock block;
  LineReader reader(source, block);
  LineBuffer line;
  ASSERT_TRUE(reader.read(line));
  ASSERT_TRUE(reader.read(line));
  EXPECT_FALSE(reader.read(line));
  EXPECT_EQ(line.view(), padded("second"));
  EXPECT_FALSE(reader.read(line));
  EXPECT_EQ(line.view(), padded("second"));
}

TEST(LineReader, CrLfPairSplitAcrossTheReadAheadBlock) {
  // The block holds 65536 bytes: the carriage return is its last byte and the line feed the
  // first byte of the next block.
  std::string bytes(65535, 'x');
  bytes += "\r\nsecond\r\nthird";
  EXPECT_EQ(records(bytes),
            (std::vector<std::string>{std::string(80, 'x'), padded("second"), padded("third")}));
  // A carriage return as the very last byte of a block, followed by a new record.
  std::string lone_cr(65535, 'y');
  lone_cr += "\rz";
  EXPECT_EQ(records(lone_cr), (std::vector<std::string>{std::string(80, 'y'), padded("z")}));
}

TEST(LineReader, SourcesThatDeliverFewBytesAtATime) {
  const std::string text = "ab\r\ncd\r\n\r\nef\rgh\n";
  const std::vector<std::string> expected = {padded("ab"), padded("cd"), padded(""), padded("ef"),
                                             padded("gh")};
  for (std::size_t step : {1u, 2u, 3u}) {
    TrickleSource source(text, step);
    EXPECT_EQ(records(source), expected) << "step " << step;
  }
}

TEST(LineReader, RecordLongerThanTheBlock) {
  std::string head = "0123456789";
  std::string bytes;
  while (bytes.size() < 200000) bytes += head;
  bytes += "\r\ntail\n";
  std::string first;
  for (int i = 0; i < 8; ++i) first += head;
  EXPECT_EQ(records(bytes), (std::vector<std::string>{first, padded("tail")}));
}

// Delivers its bytes on the first call and fails on the second, as a disk or a network
// file system may in the middle of a file.
class FailingSecondRead final : public ByteSource {
 public:
  explicit FailingSecondRead(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(char* data, std::size_t size) override {
    if (calls_++ > 0) throw InputReadFailure{EIO};
    std::size_t n = std::min(size, bytes_.size());
    std::copy_n(bytes_.data(), n, data);
    return n;
  }

 private:
  std::string_view bytes_;
  int calls_ = 0;
};

int failure_of(ByteSource& source, std::vector<std::string>& read) {
  ReadAheadBlock block;
  LineReader reader(source, block);
  LineBuffer line;
  try {
    while (reader.read(line)) read.emplace_back(line.view());
  } catch (const InputReadFailure& failure) {
    return failure.error;
  }
  return 0;
}

TEST(LineReader, FailedReadIsNoEndOfInput) {
  // The records before the failure are read; the failure is reported, not taken for the end.
  FailingSecondRead source("one\ntwo\nthree");
  std::vector<std::string> read;
  EXPECT_EQ(failure_of(source, read), EIO);
  EXPECT_EQ(read, (std::vector<std::string>{padded("one"), padded("two")}));

  // A descriptor that cannot be read (write-only, or none) fails with the system's reason.
  char path[] = "/tmp/latticefiller-reader-XXXXXX";
  int made = mkstemp(path);
  ASSERT_GE(made, 0);
  ASSERT_EQ(write(made, "data\n", 5), 5);
  close(made);
  int fd = open(path, O_WRONLY);
  ASSERT_GE(fd, 0);
  FdSource write_only(fd);
  read.clear();
  EXPECT_EQ(failure_of(write_only, read), EBADF);
  EXPECT_TRUE(read.empty());
  close(fd);
  fd = open(path, O_RDONLY);
  ASSERT_GE(fd, 0);
  FdSource readable(fd);
  EXPECT_EQ(records(readable), std::vector<std::string>{padded("data")});
  close(fd);
  unlink(path);
  FdSource closed(-1);
  EXPECT_EQ(failure_of(closed, read), EBADF);
}

}  // namespace
}  // namespace lf

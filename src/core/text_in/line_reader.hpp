#pragma once
// Record-by-record reading of the input into the 80-column line buffer.
#include <array>
#include <cstddef>
#include <string_view>

#include "core/basics/fixed_text.hpp"

namespace lf {

// The converter reads the first 80 columns of each line; a line longer than that is cut.
inline constexpr std::size_t kLineWidth = 80;

using LineBuffer = FixedText<kLineWidth>;

// A read of the input that failed for any reason but its end; `error` is the system's errno,
// or 0 when `reason` says it in words (a compressed input whose data is damaged). Thrown through
// the line reader: a failed read is never taken for the end of the input.
struct InputReadFailure {
  int error;
  std::string_view reason = {};  // held by the source that throws it
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `size` bytes; returns how many, 0 only at the end of the input. A read that
  // fails throws InputReadFailure.
  virtual std::size_t read(char* data, std::size_t size) = 0;
  // The next bytes of the input where they already lie in memory, counted as read: a reader
  // splits them where they lie instead of copying them. Empty when the source has none in
  // memory, and read() then gives what follows. The bytes stay as long as the source does.
  virtual std::string_view lend() { return {}; }
};

class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t read(char* data, std::size_t size) override;

 private:
  int fd_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(char* data, std::size_t size) override;
  std::string_view lend() override;

 private:
  std::string_view bytes_;
};

// The bytes a reader reads ahead.
using ReadAheadBlock = std::array<char, 1 << 16>;

// Splits the bytes into records at a line feed, a carriage return, or a carriage return and
// line feed taken together. Only a fixed read-ahead block is held, whatever the file's size; it
// is kept elsewhere (a run record's, whose pages a run has mapped already) and lent to the reader.
// Bytes the source holds in memory already are split where they lie, without the block.
class LineReader {
 public:
  LineReader(ByteSource& source, ReadAheadBlock& block) : source_(source), block_(block) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Takes the next record into `line`: its first 80 bytes, blank-padded; the rest of a longer
  // record is skipped. Returns false at the end of the input, leaving `line` unchanged. A
  // failed read of the source throws InputReadFailure.
  bool read(LineBuffer& line);
  // The same, each record's end searched for over the rest of the block: the reference of the
  // quick way read() takes for the short records of most files.
  bool read_plainly(LineBuffer& line);

 private:
  // A record whose end lies within the next 96 bytes of the block, found and copied sixteen
  // bytes at a time; false, with nothing taken, for any other.
  bool read_short_record(LineBuffer& line);
  bool fill();
  int peek_byte();  // -1 at the end

  ByteSource& source_;
  ReadAheadBlock& block_;
  const char* bytes_ = nullptr;  // the block, or bytes the source lent; `filled_` of them
  std::size_t used_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace lf

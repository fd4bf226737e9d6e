/*
 * Cuts a byte stream into lines of fixed size, padded with blanks. LineReader takes blocks from a
 * source and looks one byte ahead.
 */
#include "records/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lf {

// An interrupted call is retried; other errors count as end of input.
std::size_t FdSource::read(char* data, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd_, data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

std::size_t MemorySource::read(char* data, std::size_t size) {
  std::size_t n = size < bytes_.size() ? size : bytes_.size();
  std::memcpy(data, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

bool LineReader::fill() {
  // Once a source has returned 0, it isn't asked again.
  if (ended_) return false;
  used_ = 0;
  filled_ = source_.read(block_.data(), block_.size());
  if (filled_ == 0) ended_ = true;
  return filled_ > 0;
}

int LineReader::peek_byte() {
  if (used_ == filled_ && !fill()) return -1;
  // Unsigned, so byte 0xFF can't look like -1.
  return static_cast<unsigned char>(block_[used_]);
}

int LineReader::next_byte() {
  int c = peek_byte();
  if (c >= 0) ++used_;
  return c;
}

bool LineReader::read(LineBuffer& line) {
  int c = next_byte();
  if (c < 0) return false;
  std::size_t kept = 0;
  while (c >= 0 && c != '\n' && c != '\r') {
    // Excess characters are consumed but not kept.
    if (kept < LineBuffer::size()) line.chars[kept++] = static_cast<char>(c);
    c = next_byte();
  }
  // Takes "\r\n" as one line end.
  if (c == '\r' && peek_byte() == '\n') next_byte();
  for (std::size_t i = kept; i < LineBuffer::size(); ++i) line.chars[i] = ' ';
  return true;
}

}  // namespace lf

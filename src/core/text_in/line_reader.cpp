#include "core/text_in/line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/text_in/read_interruption.hpp"

namespace lf {

std::size_t FdSource::read(char* data, std::size_t size) {
  between_blocks();
  for (;;) {
    ssize_t got = ::read(fd_, data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw InputReadFailure{errno};
    after_interrupted_call();
  }
}

std::size_t MemorySource::read(char* data, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size());
  std::memcpy(data, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

bool LineReader::fill() {
  if (ended_) return false;
  used_ = 0;
  filled_ = 0;
  filled_ = source_.read(block_.data(), block_.size());
  if (filled_ == 0) ended_ = true;
  return filled_ > 0;
}

int LineReader::peek_byte() {
  if (used_ == filled_ && !fill()) return -1;
  return static_cast<unsigned char>(block_[used_]);
}

bool LineReader::read(LineBuffer& line) {
  if (used_ == filled_ && !fill()) return false;
  std::size_t kept = 0;
  for (;;) {
    // The record runs to the first line feed or carriage return of the block, or past its end.
    const char* begin = block_.data() + used_;
    std::size_t span = filled_ - used_;
    if (const void* lf = std::memchr(begin, '\n', span))
      span = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
    if (const void* cr = std::memchr(begin, '\r', span))
      span = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
    const std::size_t take = std::min(span, LineBuffer::size() - kept);
    std::memcpy(line.chars.data() + kept, begin, take);
    kept += take;
    used_ += span;
    if (used_ < filled_) {
      if (block_[used_++] == '\r' && peek_byte() == '\n') ++used_;
      break;
    }
    if (!fill()) break;  // the last record, without a terminator
  }
  std::memset(line.chars.data() + kept, ' ', LineBuffer::size() - kept);
  return true;
}

}  // namespace lf

/*
 * Copies output into a fixed block, flushes it to the sink when it is full and more is to come,
 * and writes bytes to a file descriptor until all are taken or an error stops it.
 */
#include "core/text_out/writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lf {

void FdSink::write(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    ssize_t done = ::write(fd_, data, size);
    if (done < 0) {
      // EINTR leaves error_ at 0, so the same bytes are tried again; another errno ends the loop.
      if (errno != EINTR) error_ = errno;
      continue;
    }
    if (done == 0) {  // no progress and no reason given
      error_ = EIO;
      continue;
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
}

// 70000 bytes put into an empty buffer fill its 65536, flush them, and leave 4464 waiting.
void BufferedWriter::put_in_pieces(std::string_view s) {
  while (!s.empty()) {
    if (used_ == buffer_.size()) flush();
    std::size_t room = buffer_.size() - used_;
    const std::size_t n = std::min(s.size(), room);
    std::memcpy(buffer_.data() + used_, s.data(), n);
    used_ += n;
    s.remove_prefix(n);
  }
}

void BufferedWriter::put_repeated(char c, std::size_t count) {
  while (count > 0) {
    if (used_ == buffer_.size()) flush();
    std::size_t room = buffer_.size() - used_;
    const std::size_t n = std::min(count, room);
    std::memset(buffer_.data() + used_, c, n);
    used_ += n;
    count -= n;
  }
}

void BufferedWriter::flush() {
  if (used_ == 0) return;
  sink_.write(buffer_.data(), used_);
  used_ = 0;
}

}  // namespace lf

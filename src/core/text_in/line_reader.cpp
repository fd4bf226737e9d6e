#include "core/text_in/line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "core/basics/plain_build.hpp"
#include "core/text_in/read_interruption.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

std::string_view MemorySource::lend() {
  const std::string_view lent = bytes_;
  bytes_ = {};
  return lent;
}

bool LineReader::fill() {
  if (ended_) return false;
  used_ = 0;
  filled_ = 0;
  if constexpr (!kPlainBuild) {
    if (const std::string_view lent = source_.lend(); !lent.empty()) {
      bytes_ = lent.data();
      filled_ = lent.size();
      return true;
    }
  }
  bytes_ = block_.data();
  filled_ = source_.read(block_.data(), block_.size());
  if (filled_ == 0) ended_ = true;
  return filled_ > 0;
}

int LineReader::peek_byte() {
  if (used_ == filled_ && !fill()) return -1;
  return static_cast<unsigned char>(bytes_[used_]);
}

bool LineReader::read(LineBuffer& line) {
  if constexpr (!kPlainBuild) {
    if (used_ == filled_ && !fill()) return false;
    if (read_short_record(line)) return true;
  }
  return read_plainly(line);
}

bool LineReader::read_short_record(LineBuffer& line) {
#if defined(__SSE2__)
  constexpr std::size_t kLooked = 96;  // room for 80 columns, the terminator and a little more
  static_assert(kLooked >= LineBuffer::size() + 1 && kLooked % 16 == 0);
  if (filled_ - used_ < kLooked) return false;
  const char* const begin = bytes_ + used_;
  std::size_t span = 0;
  for (;; span += 16) {
    if (span == kLooked) return false;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + span));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    if (const int found = _mm_movemask_epi8(ends); found != 0) {
      span += static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
      break;
    }
  }
  // The 80 bytes from the record's start, those past its end turned into blanks.
  const __m128i kept = _mm_set1_epi8(static_cast<char>(std::min(span, LineBuffer::size())));
  const __m128i blanks = _mm_set1_epi8(' ');
  __m128i columns = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (std::size_t k = 0; k < LineBuffer::size(); k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + k));
    const __m128i keep = _mm_cmplt_epi8(columns, kept);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line.chars.data() + k),
                     _mm_or_si128(_mm_and_si128(keep, bytes), _mm_andnot_si128(keep, blanks)));
    columns = _mm_add_epi8(columns, _mm_set1_epi8(16));
  }
  used_ += span;
  if (bytes_[used_++] == '\r' && peek_byte() == '\n') ++used_;
  return true;
#else
  (void)line;
  return false;
#endif
}

bool LineReader::read_plainly(LineBuffer& line) {
  if (used_ == filled_ && !fill()) return false;
  std::size_t kept = 0;
  for (;;) {
    // The record runs to the first line feed or carriage return of the block, or past its end.
    const char* begin = bytes_ + used_;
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
      if (bytes_[used_++] == '\r' && peek_byte() == '\n') ++used_;
      break;
    }
    if (!fill()) break;  // the last record, without a terminator
  }
  std::memset(line.chars.data() + kept, ' ', LineBuffer::size() - kept);
  return true;
}

}  // namespace lf

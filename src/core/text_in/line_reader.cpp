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
  if (n == 0) return 0;  // an empty view may point nowhere, which memcpy must not be given
  std::memcpy(data, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

std::string_view MemorySource::lend() {
  const std::string_view lent = bytes_;
  bytes_.remove_suffix(bytes_.size());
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

#if defined(__SSE2__)
namespace {

// Sixteen bytes from `16 - n` on: n bytes of all ones, then zeros; and n zeros, then blanks.
alignas(16) constexpr char kKeptBytes[32] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1};
alignas(16) constexpr char kBlanksAfter[32] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Blanks in the sixteen-byte chunks of the line after the one at `at`: stores straight on,
// as a loop of them is made into a call or a string instruction.
void blank_chunks_after(char* columns, std::size_t at) {
  static_assert(LineBuffer::size() == 80);
  const __m128i blanks = _mm_set1_epi8(' ');
  const auto blank = [columns, blanks](std::size_t k) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + k), blanks);
  };
  switch (at) {
    case 0:
      blank(16);
      [[fallthrough]];
    case 16:
      blank(32);
      [[fallthrough]];
    case 32:
      blank(48);
      [[fallthrough]];
    case 48:
      blank(64);
      break;
    default:
      break;
  }
}

}  // namespace
#endif

bool LineReader::read_short_record(LineBuffer& line) {
#if defined(__SSE2__)
  constexpr std::size_t kLooked = 96;  // room for 80 columns, the terminator and a little more
  constexpr std::size_t kWidth = LineBuffer::size();
  static_assert(kLooked >= kWidth + 1 && kLooked % 16 == 0 && kWidth % 16 == 0);
  // One byte more than looked at: a carriage return among them has the byte after it at hand.
  if (filled_ - used_ <= kLooked) return false;
  const char* const begin = bytes_ + used_;
  char* const columns = line.chars.data();
  // Each sixteen bytes before the one that holds the record's end go to the line as they are,
  // in the same pass that looks for the end; a longer record leaves the line to the plain way.
  for (std::size_t at = 0; at < kLooked; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    const int found = _mm_movemask_epi8(ends);
    if (found == 0) {
      if (at < kWidth) _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + at), bytes);
      continue;
    }
    const auto into = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
    if (at < kWidth) {
      // The bytes from the record's end on turned into blanks, and blanks to the 80th column.
      const __m128i keep =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeptBytes + 16 - into));
      const __m128i after =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBlanksAfter + 16 - into));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + at),
                       _mm_or_si128(_mm_and_si128(keep, bytes), after));
      blank_chunks_after(columns, at);
    }
    used_ += at + into + 1;
    if (bytes_[used_ - 1] == '\r' && bytes_[used_] == '\n') ++used_;
    return true;
  }
  return false;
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
